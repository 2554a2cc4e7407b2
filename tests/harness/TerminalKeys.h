#pragma once

#include <string>
#include <string_view>

// The bytes an xterm sends for keys, for typing into a program under test.
namespace kelvane::testing::keys {

inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kTab = "\t";
// What xterm sends for the Backspace key (the pty's default erase character).
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kInsert = "\x1b[2~";
inline constexpr std::string_view kDelete = "\x1b[3~";
inline constexpr std::string_view kPageUp = "\x1b[5~";
inline constexpr std::string_view kPageDown = "\x1b[6~";

// Modifier bits as xterm counts them; its parameter is 1 + the bits.
enum Modifiers : int { kNone = 0, kShift = 1, kAlt = 2, kCtrl = 4 };

// Ctrl and a letter (either case) or one of @ [ \ ] ^ _ ?: the byte a terminal
// sends, e.g. Ctrl('c') is 0x03, Ctrl('?') is 0x7F.
std::string Ctrl(char key);
// Alt and a key: the key's bytes after Esc, as xterm sends with metaSendsEscape.
std::string Alt(std::string_view key);
// F1 to F12, with modifiers in xterm's form (F1 = Esc O P, Shift+F1 = Esc [1;2P,
// F5 = Esc [15~, Ctrl+F5 = Esc [15;5~).
std::string FunctionKey(int number, int modifiers = kNone);
// One of the cursor and editing keys above with modifiers in xterm's form:
// Ctrl+Left = Esc [1;5D, Shift+Delete = Esc [3;2~.
std::string WithModifiers(std::string_view key, int modifiers);

}  // namespace kelvane::testing::keys
