/*
 * Runs the control program and turns however it ends into a recorded error, a report on the screen
 * and an exit status. Attempt converts exceptions into an Outcome, StopWithError records and
 * reports errors, and Note keeps the first termination, whose status later errors do not replace.
 * Run always goes on to CloseDown after these outcomes, which closes the channels, may prompt for
 * a key, flushes standard output and gives the terminal back. The steps there go through Attempt,
 * so that a failure in one does not keep the next from running.
 */
#include "console/process/ProcessLayer.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "common/MessageTable.h"
#include "common/Termination.h"
#include "console/text/QuotedText.h"

namespace kelvane {
namespace {

constexpr std::string_view kNewLine = "\r\n";
// These keys are used as bounds, so the code relies on the numeric order of the message table:
// moving a message across one of them changes how it is reported.
constexpr MessageKey kFirstLineNumberPiece = messages::kLineNumberPiece;
constexpr MessageKey kFirstStartUpFailure = messages::kRequiresDos210;
constexpr MessageKey kFirstLowLevelFault = messages::kStackOverflowFault;
// Long enough that a key pressed in reaction to the report itself is
// discarded rather than taken as the answer.
constexpr std::chrono::milliseconds kPromptPause{200};
// Every failed pass of closing the channels has released the channel that
// failed, so there can be no more passes than channels.
constexpr int kMostClosingPasses = 256;

std::string HexNumber(std::uint16_t value) {
  // Four digits and the terminating null; a 16-bit value never needs more, and 0x1A gives 001A.
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
  return digits;
}

}  // namespace

std::string ErrorReport(MessageKey key, ErrorLocation location) {
  std::string report(kNewLine);
  report += MessageText(key);
  // Only keys below the line number piece get the module and address; others end after their
  // message, without a closing new line.
  if (key < kFirstLineNumberPiece) {
    report += MessageText(messages::kIn);
    report += MessageText(messages::kModule);
    report += moduleName;
    report += MessageText(messages::kAtAddress);
    report += HexNumber(location.segment) + ":" + HexNumber(location.offset);
    report += kNewLine;
  }
  return report;
}

std::string LowLevelFaultReport(MessageKey key) {
  return MessageText(messages::kRunTimeErrorHeading) + MessageText(key);
}

std::optional<std::string> ErrorStopLine(const ProcessState& state, bool utf8) {
  const MessageKey key = state.errorNumber;
  // Key 0, which Run records for a normal end, gives no line, nor does a key past the last
  // numbered error.
  if (key < 1 || key > errors::kUnprintableError) return std::nullopt;
  // Error 5 at segment 0x12, offset 0x1A4 reads "kelvane: error 5 (", the message, then ") at
  // 0012:01A4", before the subject adds its part.
  std::string line = "kelvane: error " + std::to_string(key) + " (" + MessageText(key) + ") at " +
                     HexNumber(state.errorLocation.segment) + ":" +
                     HexNumber(state.errorLocation.offset);
  const KelvaneError::Subject& subject = state.errorSubject;
  switch (subject.kind) {
    case KelvaneError::Subject::Kind::kNone:
      break;
    case KelvaneError::Subject::Kind::kBoardFile:
      line += " in " + QuotedForTerminal(subject.text, utf8) + "; kelvane --check says more";
      break;
    case KelvaneError::Subject::Kind::kCommand:
      // The empty command is the interactive shell, so there is no text to quote.
      line += subject.text.empty()
                  ? std::string(" starting the shell")
                  : " starting the command " + QuotedForTerminal(subject.text, utf8);
      break;
    case KelvaneError::Subject::Kind::kPrinter:
      line += " echoing the screen to the printer";
      break;
    case KelvaneError::Subject::Kind::kReply:
      line += " reading a reply from an input that has ended";
      break;
  }
  return line;
}

// An exit status holds one byte, so key 256 would otherwise reach the parent as 0, a success; it
// becomes 255, as does key 0.
int ExitStatusOfError(MessageKey key) { return key >= 1 && key <= 255 ? key : 255; }

// How one attempted step ended: key and subject matter only for kError, signalNumber only for
// kTermination.
struct ProcessLayer::Outcome {
  enum class Kind { kDone, kError, kTermination };
  Kind kind = Kind::kDone;
  MessageKey key = 0;
  int signalNumber = 0;
  KelvaneError::Subject subject;
};

ProcessLayer::ProcessLayer(ProcessState& processState, TextScreen& textScreen, Terminal& console,
                           Keyboard& keys, OutputStream& output, const StepPoll& stepPoll,
                           HotKeys* runHotKeys, std::function<void()> closeChannels)
    : state(processState),
      screen(textScreen),
      terminal(console),
      keyboard(keys),
      standardOutput(output),
      steps(stepPoll),
      hotKeys(runHotKeys),
      closeAllChannels(std::move(closeChannels)) {}

// Exceptions of other types pass through to the caller. Running out of memory is reported as an
// ordinary error, without a subject.
ProcessLayer::Outcome ProcessLayer::Attempt(const std::function<void()>& step) {
  try {
    step();
    return {};
  } catch (const KelvaneError& error) {
    return {Outcome::Kind::kError, error.Key(), 0, error.About()};
  } catch (const TerminationRequested& termination) {
    return {Outcome::Kind::kTermination, 0, termination.signalNumber, {}};
  } catch (const std::bad_alloc&) {
    return {Outcome::Kind::kError, errors::kOutOfStringSpace, 0, {}};
  }
}

// Only the first termination counts, and errors are ignored here, so callers may pass any outcome.
// Signal 15 gives status 143.
void ProcessLayer::Note(const Outcome& outcome) {
  if (outcome.kind != Outcome::Kind::kTermination || terminated) return;
  terminated = true;
  exitStatus = 128 + outcome.signalNumber;
}

int ProcessLayer::Run(const std::function<int()>& controlProgram) {
  int normalStatus = 0;
  const Outcome outcome = Attempt([&] { normalStatus = controlProgram(); });
  switch (outcome.kind) {
    case Outcome::Kind::kDone:
      // A normal end clears the error number, which CloseDown tests before prompting and
      // ErrorStopLine before writing its line.
      state.errorNumber = 0;
      exitStatus = normalStatus;
      break;
    case Outcome::Kind::kError:
      StopWithError(outcome.key, outcome.subject);
      break;
    case Outcome::Kind::kTermination:
      Note(outcome);
      break;
  }
  CloseDown();
  return exitStatus;
}

// Also called for errors while closing channels, so the last error is the one that stays recorded.
// Once a termination is noted, errors are still recorded and reported but leave the exit status
// alone.
void ProcessLayer::StopWithError(MessageKey key, const KelvaneError::Subject& subject) {
  state.errorNumber = key;
  state.errorLocation = steps.CurrentLocation();
  state.errorSubject = subject;
  if (key >= kFirstLowLevelFault) {
    if (!terminated) exitStatus = 255;
    WriteReport(LowLevelFaultReport(key));
  } else if (key == messages::kBreak) {
    if (!terminated) exitStatus = 0;
    // Keys typed before the break are dropped. A failure to do so is ignored, but a termination
    // during it is noted, and the report follows either way.
    Note(Attempt([&] { keyboard.DiscardTypeAhead(); }));
    WriteReport(MessageText(messages::kBreak));
  } else {
    if (!terminated) exitStatus = ExitStatusOfError(key);
    WriteReport(ErrorReport(key, state.errorLocation));
  }
}

// The report goes out whatever happens around it. A standard output that
// fails while it is written is broken from then on and cannot carry a further
// report; the stop goes on with the error it had.
void ProcessLayer::WriteReport(std::string_view bytes) {
  Note(Attempt([&] {
    screen.WriteDirect(bytes);
    screen.Flush();
  }));
}

void ProcessLayer::CloseDown() {
  for (int pass = 0; pass < kMostClosingPasses; ++pass) {
    // Closing is tried again after an error or a termination, until a pass ends without either, so
    // one bad channel does not leave the rest open.
    const Outcome closing = Attempt(closeAllChannels);
    if (closing.kind == Outcome::Kind::kDone) break;
    if (closing.kind == Outcome::Kind::kError) StopWithError(closing.key, closing.subject);
    Note(closing);
  }
  // The prompt needs someone at the terminal: it is skipped after a clean end, for start-up
  // failures and the keys above them, after a termination, and when input or output is redirected.
  if (state.errorNumber != 0 && state.errorNumber < kFirstStartUpFailure && !terminated &&
      !state.inputRedirected && !state.outputRedirected) {
    HitAnyKeyPrompt();
  }
  // Output that cannot all be delivered is a failure even of a clean end.
  const Outcome flushed = Attempt([&] { standardOutput.Flush(); });
  // An earlier nonzero status is kept, since it tells of the first trouble; only a status of 0
  // gives way to the flush error.
  if (flushed.kind == Outcome::Kind::kError && exitStatus == 0) {
    exitStatus = ExitStatusOfError(flushed.key);
  }
  Note(flushed);
  if (hotKeys != nullptr) hotKeys->RemoveKeyboardWatcher();
  // If the screen cannot end in its own way, the terminal is still released directly, without a
  // cursor position; what comes of that attempt is dropped.
  if (Attempt([&] { screen.EndScreen(); }).kind != Outcome::Kind::kDone) {
    Attempt([&] { terminal.Release(std::nullopt); });
  }
}

void ProcessLayer::HitAnyKeyPrompt() {
  WriteReport(std::string(kNewLine) + MessageText(messages::kHitAnyKey));
  // WriteReport may have noted a termination, which must not then wait for a key.
  if (terminated) return;
  Note(Attempt([&] {
    std::this_thread::sleep_for(kPromptPause);
    // Discarding after the pause, not before it, also drops keys that arrived while it lasted, so
    // ReadKey waits for a fresh one.
    keyboard.DiscardTypeAhead();
    keyboard.ReadKey();
  }));
  if (!terminated) WriteReport(kNewLine);
}

}  // namespace kelvane
