#include "app/SetupProgram.h"

#include <unistd.h>

#include <vector>

#include "app/ReplyNumbers.h"
#include "console/posix/DeviceProbe.h"
#include "console/posix/processes/ProgramSearch.h"
#include "console/posix/terminal/PosixTerminal.h"
#include "control/check/BoardCheckHost.h"
#include "control/setup/BoardDraft.h"
#include "control/setup/SetupScreen.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// A terminal that runs no sequences (TERM=dumb) is written to as a redirected
// output is, where the screen's rows, drawn in place, would leave only its
// menu letters and questions: there the setup lists the repairs as without one.
bool SetupScreenCanRun() {
  return isatty(0) == 1 && isatty(1) == 1 &&
         !PosixTerminal::Options::FromEnvironment().runsNoSequences;
}

int RunSetupProgram(const std::string& boardName, const HostSettings& hostSettings) {
  const std::vector<std::string> environment = ProgramEnvironment();
  // The screen draws board bytes as code page 437 glyphs itself, so what the
  // check says of a value holds the value's own bytes.
  const BoardCheckHost host{[](std::string_view bytes) { return std::string(bytes); },
                            ProgramLookupOf(environment), DeviceEndsAtOnce, environment};
  FileChannels files;
  return RunKelvane(
      [&](ConsoleServices& console) {
        BoardDraft draft = BoardDraft::Read(files, host);
        return RunSetupScreen(console, files, draft, boardName);
      },
      [&] { files.ReleaseChannels(); }, ParseReplyNumber, hostSettings);
}

}  // namespace kelvane
