#include "app/ProgramRunner.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/hotkeys/HotKeys.h"
#include "console/hotkeys/StepPoll.h"
#include "console/keys/TerminalKeyboard.h"
#include "console/posix/DescriptorReserve.h"
#include "console/posix/FdOutputStream.h"
#include "console/posix/SystemClock.h"
#include "console/posix/WriteFully.h"
#include "console/posix/processes/CommandLog.h"
#include "console/posix/processes/LpPrinter.h"
#include "console/posix/processes/PosixCommandHost.h"
#include "console/posix/processes/ProgramSearch.h"
#include "console/posix/processes/SystemLog.h"
#include "console/posix/signals/CrashHandler.h"
#include "console/posix/signals/Signals.h"
#include "console/posix/terminal/PosixTerminal.h"
#include "console/posix/terminal/RedirectedKeyboard.h"
#include "console/process/CommandRunner.h"
#include "console/process/ProcessLayer.h"
#include "console/screen/NullTerminal.h"
#include "console/screen/TextScreen.h"

extern char** environ;

namespace kelvane {

std::vector<std::string> ProgramEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

namespace {

// The job-control action for the life of the screen it draws on.
class JobControlScope {
 public:
  explicit JobControlScope(std::function<void()> action) { SetJobControlAction(std::move(action)); }
  ~JobControlScope() { SetJobControlAction(nullptr); }
  JobControlScope(const JobControlScope&) = delete;
  JobControlScope& operator=(const JobControlScope&) = delete;
};

// What is found out about the terminal, with what the command line chose in
// its place.
PosixTerminal::Options TerminalOptions(const HostSettings& hostSettings) {
  PosixTerminal::Options options = PosixTerminal::Options::FromEnvironment();
  if (hostSettings.glyphs) options.glyphs = *hostSettings.glyphs;
  if (hostSettings.trueColor) options.trueColor = *hostSettings.trueColor;
  return options;
}

}  // namespace

// The start of the process. Of the process layer's start-up steps, these have nothing
// to do on this host and cannot fail: the system version (every call is
// POSIX), giving memory back and the stack and sound-buffer checks (a command
// is a process of its own, memory and stack grow as needed), and the fault
// traps (the crash handler takes every fatal signal; overflow and device
// errors come back from each call). The break setting is the terminal's ISIG,
// given back with its own settings around every command and at the end.
int RunKelvane(const std::function<int(ConsoleServices&)>& controlProgram,
               const std::function<void()>& closeAllChannels, NumberParser parseNumber,
               const HostSettings& hostSettings) {
  InstallSignalHandlers();
  const PosixTerminal::Options terminalOptions = TerminalOptions(hostSettings);
  const std::unique_ptr<PosixTerminal> posixTerminal = PosixTerminal::Open(terminalOptions);
  NullTerminal noTerminal;
  Terminal& terminal = posixTerminal ? static_cast<Terminal&>(*posixTerminal) : noTerminal;

  ProcessState state;
  state.inputRedirected = !(posixTerminal && posixTerminal->IsStandardInput());
  // Its end, at every end of the program, leaves the offset of a redirected
  // standard input just after the last key taken.
  std::unique_ptr<RedirectedKeyboard> redirectedKeys;
  if (state.inputRedirected) redirectedKeys = std::make_unique<RedirectedKeyboard>(0);
  InstallCrashHandler(posixTerminal.get(), redirectedKeys.get());
  // Every descriptor of the program's own is taken: the one held for the
  // board files is theirs now.
  if (hostSettings.boardFileReserve != nullptr) hostSettings.boardFileReserve->Release();
  // A terminal that runs no sequences (TERM=dumb) is written to as a redirected
  // standard output is.
  state.outputRedirected =
      !(posixTerminal && posixTerminal->IsStandardOutput() && posixTerminal->RunsSequences());
  if (posixTerminal) posixTerminal->EnterRawMode();

  FdOutputStream standardOutput(1);
  TextScreen screen(terminal, standardOutput, !state.outputRedirected);
  // A stop from outside gives the terminal back around the stop; once
  // continued, the screen goes on from where the shell left the cursor.
  std::function<void()> jobControlAction;
  if (posixTerminal) {
    jobControlAction = [&] {
      if (posixTerminal->ActOnJobControl()) screen.ApplyResize();
    };
  }
  const JobControlScope jobControl(std::move(jobControlAction));
  std::unique_ptr<Keyboard> terminalKeys;
  if (posixTerminal && posixTerminal->ReadsKeys()) {
    terminalKeys =
        std::make_unique<TerminalKeyboard>(*posixTerminal, [&] { screen.ApplyResize(); });
  }
  Keyboard& replyKeys = state.inputRedirected ? *redirectedKeys : *terminalKeys;
  LpPrinter printer;
  HotKeys hotKeys(terminalKeys.get(), replyKeys, printer,
                  {[&](bool on) {
                     if (posixTerminal) posixTerminal->SetInputSignal(on);
                   },
                   [&] { screen.Flush(); }});
  screen.SetPrinterEcho(&hotKeys);
  LineInput lineInput(screen, hotKeys.LineEditorKeys(), !state.inputRedirected,
                      !state.outputRedirected, parseNumber);
  SystemClock clock(terminalKeys ? posixTerminal->KeysFd() : -1);
  const std::vector<std::string> environment = ProgramEnvironment();
  PosixCommandHost host(environment, posixTerminal ? posixTerminal->Fd() : -1, redirectedKeys.get(),
                        hostSettings.commandLog);
  CommandRunner commands(screen, host, &hotKeys, environment, ProgramLookupOf(environment));
  StepPoll stepPoll(&hotKeys);
  ConsoleServices services{screen, lineInput, commands, clock, stepPoll};

  // The print job of an echo still on ends with the channels: a spooler that
  // refuses it is reported like a channel that fails to close.
  ProcessLayer layer(state, screen, terminal, hotKeys.ProcessKeys(), standardOutput, stepPoll,
                     &hotKeys, [&] {
                       closeAllChannels();
                       hotKeys.EndPrinterEcho();
                     });
  const int exitStatus = layer.Run([&] {
    screen.StartScreen();
    hotKeys.InstallKeyboardWatcher();
    return controlProgram(services);
  });
  RemoveCrashHandler();
  // The terminal is given back: a word on where to look after an error stop,
  // also in the journal of a unit, whose console the next start clears.
  if (const auto line = ErrorStopLine(state, terminalOptions.glyphs == GlyphSet::kUtf8)) {
    WriteFully(2, *line + "\n");
    if (RunsUnderSystemd()) SendToSystemLog(SystemLogLevel::kError, *ErrorStopLine(state, true));
  }
  return exitStatus;
}

}  // namespace kelvane
