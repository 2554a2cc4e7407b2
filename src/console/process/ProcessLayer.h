#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/KelvaneError.h"
#include "console/hotkeys/HotKeys.h"
#include "console/hotkeys/StepPoll.h"
#include "console/keys/Keyboard.h"
#include "console/screen/OutputStream.h"
#include "console/screen/Terminal.h"
#include "console/screen/TextScreen.h"

namespace kelvane {

// The process around the control program, one for the whole run.
struct ProcessState {
  // The message key of the stop in progress; 0 while none is and after the
  // normal end.
  MessageKey errorNumber = 0;
  // Where the error stop of errorNumber found the program, and what it was at.
  ErrorLocation errorLocation;
  KelvaneError::Subject errorSubject;
  // Standard input or output is not the terminal the program runs on.
  bool inputRedirected = false;
  bool outputRedirected = false;
};

// The name under which the control program's code is known in error reports.
inline constexpr std::string_view moduleName = "KELVANE ";

// The error report of a key below 0x9A00: CR LF and the message; for a key
// below 0x9400 then " in module KELVANE  at address SSSS:OOOO" and CR LF.
std::string ErrorReport(MessageKey key, ErrorLocation location);
// A low-level fault (key 0x9A00 and above): CR LF "run-time error " and the
// fault's own text.
std::string LowLevelFaultReport(MessageKey key);

// The one line that a run which ended in an error stop (an error number 1 to
// 255) leaves on standard error once the terminal is given back, and sends to
// the system's log, so that the first run of a broken board says where to
// look; nullopt after any other end. Without its new line, it is
// "kelvane: error N (message) at SSSS:OOOO" and what the stop was at:
//   in '/srv/bbs/COLORS.CHG'; kelvane --check says more
//   starting the command 'go bbs'        (or: starting the shell)
//   echoing the screen to the printer
//   reading a reply from an input that has ended
// A path or command is quoted so that it cannot act on a terminal; utf8: the
// terminal takes UTF-8 (QuotedForTerminal).
std::optional<std::string> ErrorStopLine(const ProcessState& state, bool utf8);

// The exit status of an error stop: the error number, 1 to 255; 255 for the
// keys of the process groups, which are no error numbers.
int ExitStatusOfError(MessageKey key);

// Every way the program ends, around the control program:
//   returns normally        close-down, exit with the status it returned
//   KelvaneError            the error stop: report, hit-any-key prompt unless
//                           input or output is redirected, close-down, exit
//                           with the error number
//   KelvaneError 0x800D     the break stop: "*Break*" at the cursor, prompt,
//                           close-down, exit 0
//   KelvaneError >= 0x9A00  a low-level fault: its report, close-down without
//                           prompt, exit 255
//   TerminationRequested    close-down without report or prompt, exit 128 + signal
// Running out of memory counts as error 14, the text store being full.
class ProcessLayer {
 public:
  // steps: the poll between steps, which knows where an error stopped the
  // program. hotKeys: the keyboard watcher that the close-down removes; nullptr
  // when the run has none. closeAllChannels closes every file channel; an
  // output channel still open then was broken off and puts nothing in place.
  ProcessLayer(ProcessState& state, TextScreen& screen, Terminal& terminal, Keyboard& keyboard,
               OutputStream& standardOutput, const StepPoll& steps, HotKeys* hotKeys,
               std::function<void()> closeAllChannels);

  // Runs the control program to whichever end it reaches; returns the exit status.
  int Run(const std::function<int()>& controlProgram);

 private:
  struct Outcome;
  Outcome Attempt(const std::function<void()>& step);
  // Notes a termination signal that arrived during a step of an end.
  void Note(const Outcome& outcome);

  void StopWithError(MessageKey key, const KelvaneError::Subject& subject = {});
  void WriteReport(std::string_view bytes);
  void CloseDown();
  void HitAnyKeyPrompt();

  ProcessState& state;
  TextScreen& screen;
  Terminal& terminal;
  Keyboard& keyboard;
  OutputStream& standardOutput;
  const StepPoll& steps;
  HotKeys* hotKeys;
  std::function<void()> closeAllChannels;
  int exitStatus = 0;
  bool terminated = false;
};

}  // namespace kelvane
