#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "console/keys/InputBytes.h"
#include "console/posix/terminal/TerminalEncoder.h"
#include "console/posix/terminal/TerminalState.h"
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
    // (RouteGlyphs), where the terminal is not known for the Linux console by
    // its font (which decides every glyph's form there).
    bool runsCsiByte = false;
    // trueColor from COLORTERM (truecolor or 24bit: true; else to be asked)
    // and false inside vim's or neovim's terminal (VIM_TERMINAL, NVIM or
    // NVIM_LISTEN_ADDRESS set),
    // glyphs from the locale's character set: kUtf8 in a UTF-8 locale, else
    // kAscii; runsCsiByte from TERM (the Linux console's linux and its
    // variants), and emacsTerminal and answersModes too (eterm-color,
    // rxvt-unicode and their variants).
    static Options FromEnvironment();
    // Emacs's term and ansi-term, whose keys are read in their own dialect
    // (SequenceDialect::kEmacsTerm).
    bool emacsTerminal = false;
    // The terminal erases in the background colour set
    // (TerminalEncoder::Options::backColorErase); from TERM's terminfo entry
    // (ErasesInBackground, TerminfoEntry.h) in FromEnvironment.
    bool backColorErase = true;
    // rxvt-unicode (TERM rxvt-unicode and its variants): it answers mode
    // questions but no status strings, so its first answers cannot tell.
    bool answersModes = false;
    // A terminal that runs no control sequences (TERM=dumb exactly, as Emacs's
    // M-x shell says): it is asked nothing and sent no sequence, the screen
    // goes to it in the redirected form (RunsSequences), and its keys are read
    // as plain text with LF as Enter (SequenceDialect::kPlainText).
    bool runsNoSequences = false;
    // TerminalEncoder::Options::normalScreenByMode47; from TERM (rxvt and
    // Eterm, and their variants) in FromEnvironment.
    bool normalScreenByMode47 = false;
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
  // False on a terminal that runs no control sequences (Options::runsNoSequences):
  // nothing drawn reaches it, and the screen is to be written to it as to a
  // redirected standard output.
  bool RunsSequences() const { return !learned.flags.Has(Learned::kRunsNoSequences); }
  // Whether keys can be read from this terminal.
  bool ReadsKeys() const { return inputFd >= 0; }
  // Where the keys are read; -1 when they cannot be.
  int KeysFd() const { return inputFd; }
  // Whether the terminal has the kitty keyboard protocol (asked with the
  // first cursor query, as are its cursor shape and whether it takes 24-bit
  // colour). While the program owns the terminal the protocol's flags are
  // pushed (KittyKeyboardProtocol.h); HandOver, Release and the crash restore
  // pop them, TakeBack pushes them again.
  bool HasKeyProtocol() const { return learned.flags.Has(Learned::kKeyProtocol); }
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
  void StateColorsAnew() override;
  void Flush() override;
  void HandOver() override;
  std::optional<ScreenPosition> TakeBack() override;
  void Release(std::optional<int> blankRow) override;

  // InputBytes
  Result Next(int timeoutMs) override;
  void Discard() override;
  // Backspace is the erase character of the terminal's own settings; the
  // sequences are read as the kitty keyboard protocol sends them where the
  // terminal has it, as Emacs's terminal sends them there.
  KeyDialect Dialect() const override;
  std::uint8_t EraseCharacter() const;

 private:
  PosixTerminal(int terminalFd, bool ownsTerminalFd, const termios& settings, Options options);

  // Why the terminal is given back, which says how much goes back with it.
  enum class Handing {
    // A command runs: the scrolling region and autowrap as a command expects
    // them, the cursor shown in the normal shape at the display cursor, the key
    // flags popped, the terminal's own settings; colours, screen and the input
    // signal stay.
    kToCommand,
    // The program stops (SIGTSTP): as at the end, but what the screen shows
    // stays, the soft-key line included.
    kForStop,
    // The end: everything (TerminalEncoder::GiveBack), the input signal off.
    kAtEnd,
  };

  // The one way in, at the start and after anything else had the terminal:
  // raw settings, autowrap off, the key protocol's flags pushed where the
  // terminal has it.
  void TakeTerminal();
  // The one way back, for every path but the crash handler's, which writes
  // the prepared restore and then gives the settings back as this does
  // (GiveBackSettings). `blankRow` as Release says.
  void GiveBackTerminal(Handing to, std::optional<int> blankRow);
  // The terminal's own settings again, and the input signal off when asked;
  // async-signal-safe.
  void GiveBackSettings(bool inputSignalOff) const;
  void ApplySettings(const termios& settings) const;
  void ApplyRawSettings();
  // Raw mode over: the terminal's own settings in force (GiveBackSettings).
  void LeaveRawSettings(bool inputSignalOff);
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
  // cursor at the display cursor in the shape found; `blankRow` as Release
  // says.
  void GiveBackLooks(std::optional<int> blankRow);
  bool Usable() const {
    return !applied.Has(Applied::kReleased) && !learned.flags.Has(Learned::kGone);
  }
  void PushKeyFlags();
  void PopKeyFlags();

  const int fd;
  const bool ownsFd;
  // Where keys are read: the terminal's descriptor when it is open for
  // reading, else standard input when that is the same terminal, else -1.
  int inputFd;
  const termios ownSettings;
  TerminalEncoder encoder;
  // Typed characters arrive as code page 437 bytes (GlyphSet::kCp437).
  const bool keysAsCp437Bytes;
  // What the program last asked for with SetCursor.
  std::optional<ScreenPosition> displayCursor;
  std::optional<CursorShape> displayShape;
  std::deque<std::uint8_t> queued;
  std::optional<ScreenPosition> lastKnownCursor;

  // What the terminal is known to be and to have said, kept apart from what
  // the program has done to it (TerminalState.h). The first query, the one at
  // the start, also asks for the kitty keyboard protocol, the cursor's shape
  // and, when nothing said it yet, whether the terminal takes 24-bit colour.
  // The alternate screen is asked at the start and whenever the terminal
  // comes back from someone else (a command, the shell after a stop), since a
  // full-screen command that was killed leaves it on. The end gives the
  // normal screen back only where another had the terminal and left the
  // alternate one on, or may have, on a terminal that does not say; never
  // where the program found the alternate screen on.
  LearnedAboutTerminal learned;
  TerminalFlags<Applied> applied;
};

}  // namespace kelvane
