#pragma once

#include <string_view>

namespace kelvane::kitty {

// The kitty keyboard protocol (kitty, foot, WezTerm, Alacritty, recent
// Ghostty): keys that legacy terminals never report, Print Screen and Pause
// among them, come as key reports CSI code ; modifiers u (DecodeKittyKey).
//
// The program pushes flag 1, "disambiguate escape codes", alone. It makes the
// terminal report Print Screen (57361) and Pause (57362) with their modifiers,
// and Esc, the Alt and Ctrl combinations and the keypad's non-text keys as key
// reports; plain typing stays plain text, so pastes, compose and input methods
// are untouched. The lock keys (Caps Lock, Num Lock, Scroll Lock) count as
// modifiers in the protocol and are reported only with flag 8, "report all
// keys as escape codes", which would turn every typed character into an
// escape code and needs flag 16 as well to keep the text of shifted and
// dead keys: too much change for one key. So the pause key is Pause, which on
// the PC's enhanced keyboard is Ctrl+Num Lock to the keyboard watcher;
// Ctrl+Num Lock still counts wherever a terminal reports it.

// Asks for the flags in force; a terminal with the protocol answers
// CSI ? flags u (TerminalAnswers.h), one without it ignores the question.
inline constexpr std::string_view kQuery = "\x1b[?u";
// Pushes the program's flags on the terminal's stack, and pops them again.
inline constexpr std::string_view kPush = "\x1b[>1u";
inline constexpr std::string_view kPop = "\x1b[<u";

}  // namespace kelvane::kitty
