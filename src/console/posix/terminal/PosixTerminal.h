#pragma once

#include <termios.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "console/keys/InputBytes.h"
#include "console/posix/terminal/TerminalEncoder.h"
#include "console/screen/Terminal.h"
#include "console/text/Cp437.h"

namespace kelvane {

// The display and keyboard on a POSIX terminal: the descriptor shell around
// the pure output encoder (TerminalEncoder.h) and the pure answer scanner
// (TerminalAnswers.h). It owns the terminal's settings and modes, writes what
// the encoder produced in one write at Flush (or sooner when a huge redraw
// piles up), reads keys and the terminal's answers, and gives everything back
// at the end. While the program owns the terminal autowrap is off, so writing
// the last column never moves the cursor on its own.
//
// A failed write (the terminal went away) is taken as a hang-up: the program
// is told through NoteHostTermination(SIGHUP) and nothing more is written. A write
// that a termination cuts short gives the rest of the output up (AbandonOutput).
class PosixTerminal final : public Terminal, public InputBytes {
 public:
  struct Options {
    // 24-bit colour SGR, or the 16 SGR colours; nullopt: 24-bit where the
    // terminal, asked with the start-up query, reads a 24-bit colour back.
    std::optional<bool> trueColor = false;
    // With kCp437 typed characters arrive as code page 437 bytes too.
    GlyphSet glyphs = GlyphSet::kUtf8;
    // With kCp437, the byte 0x9B is sent in a form that does not run as CSI
    // (TerminalEncoder::Options::runsCsiByte).
    bool runsCsiByte = false;
    // trueColor from COLORTERM (truecolor or 24bit: true; else to be asked),
    // glyphs from the locale's character set: kUtf8 in a UTF-8 locale, else
    // kAscii; runsCsiByte from TERM (the Linux console's linux and its
    // variants).
    static Options FromEnvironment();
  };

  // Standard output when it is a terminal, else the controlling terminal, else
  // nullptr (no terminal at all). Nothing is changed on the terminal yet.
  static std::unique_ptr<PosixTerminal> Open(Options options = Options::FromEnvironment());
  // A terminal already open on fd, which stays the caller's to close; nullptr
  // when fd is not a terminal.
  static std::unique_ptr<PosixTerminal> OnDescriptor(int fd, Options options);

  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;
  // Gives the terminal back (Release) if that has not happened yet.
  ~PosixTerminal() override;

  bool IsStandardOutput() const { return fd == 1; }
  // Whether keys can be read from this terminal.
  bool ReadsKeys() const { return inputFd >= 0; }
  // Where the keys are read; -1 when they cannot be.
  int KeysFd() const { return inputFd; }
  // Whether the terminal has the kitty keyboard protocol (asked with the
  // first cursor query, as are its cursor shape and whether it takes 24-bit
  // colour). While the program owns the terminal the protocol's flags are
  // pushed (KittyKeyboardProtocol.h); HandOver, Release and the crash restore
  // pop them, TakeBack pushes them again.
  bool HasKeyProtocol() const override { return keyProtocol; }
  // The terminal's input signal: SIGIO to this process whenever input arrives
  // (the keyboard watcher). Release and the crash restore switch it off.
  void SetInputSignal(bool on);
  // Whether standard input is this same terminal.
  bool IsStandardInput() const;
  int Fd() const { return fd; }

  // No echo, no canonical input, no signal keys, no flow control, no output
  // post-processing; autowrap off. The terminal's own settings are kept for
  // HandOver and Release.
  void EnterRawMode();

  // The control sequences that give the terminal back its scrolling region,
  // autowrap, colours and cursor (in the shape found), as the crash handler
  // writes them.
  std::string CrashRestoreBytes() const;
  // For a handler of a fatal signal: writes CrashRestoreBytes (and pops the
  // key protocol's flags when they are pushed), switches the input signal off
  // and puts back the terminal's own settings, with async-signal-safe calls
  // only. Does nothing once the terminal has been released.
  void RestoreSettingsFromSignalHandler() const;

  // On a stop request (SIGTSTP): gives the terminal back as at the end (its
  // own settings, scrolling region, autowrap, colours, the cursor shown, the
  // key protocol's flags popped, the input signal off), stops the process, and
  // once it is continued takes the terminal again as the program had it. On a
  // continue alone (after SIGSTOP) only the taking again. Either way the
  // next TakeChange reports the continue, with where the shell left the cursor.
  // True when the terminal was taken again; false when there was nothing to do
  // or the terminal is not the program's now (released, or a command's).
  bool ActOnJobControl();

  // Terminal
  ScreenSize Size() override;
  // Also after ActOnJobControl took the terminal again, with the size unchanged.
  // Asks where the cursor is now (as QueryCursor does) and resets the
  // scrolling region.
  std::optional<TerminalChange> TakeChange() override;
  // Asks the terminal (DSR 6 with DA1 as the end mark, about a second's wait).
  // A terminal that answers DA1 alone, or nothing, keeps the last known
  // position and is not asked again. Keys that arrive meanwhile stay queued.
  std::optional<ScreenPosition> QueryCursor() override;
  void SetTextWindow(int top, int bottom) override;
  void WriteCells(ScreenPosition at, std::span<const Cell> cells) override;
  void ClearRows(int top, int bottom, std::uint8_t attribute) override;
  void ScrollUp(int top, int bottom, std::uint8_t attribute) override;
  void SetCursor(ScreenPosition at, CursorShape shape) override;
  void Bell() override;
  void Flush() override;
  void HandOver() override;
  std::optional<ScreenPosition> TakeBack() override;
  void Release(std::optional<int> blankRow) override;

  // InputBytes
  Result Next(int timeoutMs) override;
  void Discard() override;
  std::uint8_t EraseCharacter() const override;

 private:
  PosixTerminal(int terminalFd, bool ownsTerminalFd, const termios& settings, Options options);

  void ApplySettings(const termios& settings);
  void ApplyRawSettings();
  void WriteOut();
  // After a termination cut a write short (a terminal that takes nothing, as
  // a stuck connection or a paused terminal): the output it has not taken is
  // dropped from the terminal's queue, the prepared restore goes in its place,
  // and nothing more is written; the settings are still given back.
  void AbandonOutput();
  void NoteTerminalGone();
  // Reads what has arrived into `got`, waiting at most timeoutMs; false when
  // the wait ended for a signal or the terminal went away.
  bool ReadInto(std::string& got, int timeoutMs);
  std::optional<ScreenPosition> AskCursor();
  // Takes an answer to a cursor query that came after its wait out of bytes
  // read as keys.
  void DropLateAnswer(std::string& got);
  // Bytes that arrived as keys, behind those already waiting.
  void QueueKeys(std::string_view bytes);
  // Right after raw mode was set again: the keys typed while a command ran,
  // as they were typed (KeysAsTyped), ahead of everything that comes later.
  void TakeTypedAhead(tcflag_t commandInputModes);
  // Before the terminal goes back to its own settings: an answer still to come
  // would be echoed there and read by whatever runs next, so it is awaited
  // (about a second at most) and dropped.
  void AwaitOverdueAnswer();
  // The terminal as a shell expects it (TerminalEncoder::GiveBack), the
  // cursor at the display cursor in the shape found, the key flags popped;
  // `blankRow` as Release says.
  void GiveBackLooks(std::optional<int> blankRow);
  bool Usable() const { return !released && !gone; }
  void PushKeyFlags();
  void PopKeyFlags();

  const int fd;
  const bool ownsFd;
  // Where keys are read: the terminal's descriptor when it is open for
  // reading, else standard input when that is the same terminal, else -1.
  int inputFd;
  const termios ownSettings;
  bool raw = false;
  std::atomic<bool> released{false};
  // A write or read failed for good: nothing more is written.
  bool gone = false;

  TerminalEncoder encoder;
  // Typed characters arrive as code page 437 bytes (GlyphSet::kCp437).
  const bool keysAsCp437Bytes;
  // What the program last asked for with SetCursor.
  std::optional<ScreenPosition> displayCursor;
  std::optional<CursorShape> displayShape;
  // Raw mode was entered: there is something to give back.
  bool taken = false;
  // The cursor's shape as found (a DECSCUSR number), given back at the end;
  // 0, the terminal's default, where the terminal does not say.
  std::atomic<int> foundCursorStyle{0};
  // The terminal was taken again after a stop: TakeChange is to report it.
  bool continueOwed = false;

  std::deque<std::uint8_t> queued;
  bool askCursor = true;
  // Whether the terminal answers DA1; when it answered the position but not
  // DA1, later queries end at the position.
  bool answersDa1 = true;
  // A query's wait ended before the terminal's answer came; it may still come.
  bool answerOverdue = false;
  std::optional<ScreenPosition> lastKnownCursor;
  // The first cursor query, the one at the start, also asks for the kitty
  // keyboard protocol, the cursor's shape and, when the options leave it
  // open, whether the terminal takes 24-bit colour.
  bool startQuery = true;
  bool askTrueColor;
  // The alternate screen: asked at the start and whenever the terminal comes
  // back from someone else (a command, the shell after a stop), since a
  // full-screen command that was killed leaves it on. The end gives the
  // normal screen back only where another had the terminal and left the
  // alternate one on, or may have, on a terminal that does not say; never
  // where the program found the alternate screen on.
  bool askAlternateScreen = true;
  bool othersHadTerminal = false;
  bool tellsAlternateScreen = false;
  bool alternateScreenOn = false;
  bool alternateScreenAtStart = false;
  bool keyProtocol = false;
  std::atomic<bool> keyFlagsPushed{false};
  std::atomic<bool> inputSignalOn{false};
};

}  // namespace kelvane
