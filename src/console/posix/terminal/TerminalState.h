#pragma once

#include <atomic>
#include <cstdint>

namespace kelvane {

// Named bits in one atomic word: the program's flow sets and clears them, and
// the crash handler may read them at any moment.
template <typename Bit>
class TerminalFlags {
 public:
  bool Has(Bit bit) const { return (bits.load() & Mask(bit)) != 0; }
  void Set(Bit bit, bool on = true) {
    if (on) {
      bits.fetch_or(Mask(bit));
    } else {
      bits.fetch_and(static_cast<std::uint16_t>(~Mask(bit)));
    }
  }
  void Clear(Bit bit) { Set(bit, false); }

 private:
  static constexpr std::uint16_t Mask(Bit bit) { return static_cast<std::uint16_t>(bit); }

  std::atomic<std::uint16_t> bits{0};
};

// What is known about the terminal: what it answered to the program's
// questions and what its environment says of it. Nothing here is undone at the
// end; it is what the terminal is.
enum class Learned : std::uint16_t {
  // It answered a cursor question with its position but without DA1: later
  // questions end at the position.
  kNoDa1 = 1 << 0,
  // It answered a cursor question with nothing: it is not asked again.
  kNoCursorReports = 1 << 1,
  // It has the kitty keyboard protocol (KittyKeyboardProtocol.h).
  kKeyProtocol = 1 << 2,
  // Whether it takes 24-bit colour is known (the environment said, or it was
  // asked at the start), and that it does.
  kColorsKnown = 1 << 3,
  kTrueColor = 1 << 4,
  // It says which screen buffer it shows (DECRQM of mode 1047); what it said
  // last, that the alternate one is shown; and that it was at the start.
  kTellsScreen = 1 << 5,
  kAlternateScreen = 1 << 6,
  kAlternateScreenAtStart = 1 << 7,
  // A write or read failed for good: the terminal went away.
  kGone = 1 << 8,
  // TERM says it is Emacs's term or ansi-term.
  kEmacsTerminal = 1 << 9,
  // It is known to answer mode questions (DECRQM): it reported a status
  // string at the start (the terminals that do know DECRQSS, from xterm on),
  // or TERM says it is rxvt-unicode, which answers modes but no status
  // strings. Others may show the question as text and are not asked.
  kAnswersModes = 1 << 10,
  // TERM=dumb: it runs no control sequences, so none is sent to it.
  kRunsNoSequences = 1 << 11,
};

// What the program has done to the terminal and asked of it: what the
// give-back undoes, and where the conversation with the terminal stands.
enum class Applied : std::uint16_t {
  // The program took it (raw mode was entered): there is something to give back.
  kTaken = 1 << 0,
  // Its raw settings are in force now (TerminalEncoder::SetRaw follows).
  kRaw = 1 << 1,
  // The key protocol's flags are pushed on its stack.
  kKeyFlagsPushed = 1 << 2,
  // It sends SIGIO whenever input arrives (the keyboard watcher).
  kInputSignal = 1 << 3,
  // It was given back for good.
  kReleased = 1 << 4,
  // Something else has had it since the start: a command, or the shell while
  // the program was stopped.
  kHandedOver = 1 << 5,
  // The first question, with the start-up questions, has been asked.
  kStartAsked = 1 << 6,
  // Which screen it shows was asked since it last came back from something else.
  kScreenAsked = 1 << 7,
  // A question's wait ended before its answer came; the answer may still come.
  kAnswerOutstanding = 1 << 8,
  // It was taken again after a stop, which TakeChange is still to report.
  kRetakenAfterStop = 1 << 9,
};

// The learned bits with the cursor's shape as found (a DECSCUSR number, 0 the
// terminal's default where it does not say), which the end gives back.
struct LearnedAboutTerminal {
  TerminalFlags<Learned> flags;
  std::atomic<int> cursorStyle{0};
};

}  // namespace kelvane
