#include "app/KelvaneMain.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/CommandLogFile.h"
#include "app/ProgramRunner.h"
#include "app/QuotedArgument.h"
#include "app/ReplyNumbers.h"
#include "app/SetupProgram.h"
#include "common/Termination.h"
#include "console/posix/DescriptorReserve.h"
#include "console/posix/DeviceProbe.h"
#include "console/posix/StandardDescriptors.h"
#include "console/posix/WriteFully.h"
#include "console/posix/processes/CommandLog.h"
#include "console/posix/processes/ProgramSearch.h"
#include "console/posix/signals/Signals.h"
#include "console/posix/terminal/PosixTerminal.h"
#include "console/text/Cp437.h"
#include "control/Board.h"
#include "control/ControlProgram.h"
#include "control/check/BoardCheck.h"
#include "control/setup/SetupScript.h"
#include "datafiles/BoardFileTrust.h"
#include "datafiles/FileChannels.h"

namespace kelvane {
namespace {

// A wrong command line, a board directory that cannot be entered: said before
// anything else happens, the terminal untouched.
constexpr int kUsageStatus = 2;

void SayOnStandardError(const std::string& sentence) {
  WriteFully(2, "kelvane: " + sentence + "\n");
}

// The help and the version go to standard output; a failure to write them is
// not a success.
int PrintAndEnd(const std::string& text) {
  if (const int error = WriteFully(1, text); error != 0) {
    SayOnStandardError(std::string("cannot write to standard output: ") + std::strerror(error));
    return kUsageStatus;
  }
  return 0;
}

// A run as root starts the board's command lines as root: they must come from
// files that only root can have written (datafiles/BoardFileTrust.h), in a
// board directory that only root can write. Why not, said before the terminal
// is touched; nullopt where the run may start.
std::optional<std::string> RootRunRefusal() {
  if (geteuid() != 0) return std::nullopt;
  constexpr const char* kCure =
      "; run kelvane as the board's own account (as the unit does with _kelvane), or give the board "
      "directory, extfiles.cnf and kelvane.cnf to root, writable by root alone";
  if (const auto broken = RootRuleBrokenByBoardDirectory()) {
    return "refusing to run as root on this board directory: " + *broken + kCure;
  }
  for (const std::string_view name : kCommandFiles) {
    const std::optional<BoardFileTrust> trust = TrustOfBoardFile(name);
    if (!trust) continue;
    if (const auto broken = RootRuleBrokenBy(*trust)) {
      return "refusing to run the commands of " + QuotedArgument(trust->path) + " as root: " +
             *broken + kCure;
    }
  }
  return std::nullopt;
}

int RunBoard(const HostSettings& hostSettings) {
  FileChannels files;
  return RunKelvane([&](ConsoleServices& console) { return RunControlProgram(console, files); },
                    [&] { files.ReleaseChannels(); }, ParseReplyNumber, hostSettings);
}

// Board text as the screen would show it, in the glyphs the terminal would get.
std::string ShownAsOnScreen(std::string_view bytes, GlyphSet glyphs) {
  std::string shown;
  for (const char byte : bytes) AppendGlyph(shown, static_cast<std::uint8_t>(byte), glyphs);
  return shown;
}

// What the check and the setup know of this machine: the glyphs the terminal
// takes, the commands' PATH and environment.
BoardCheckHost CheckHost(GlyphSet glyphs) {
  const std::vector<std::string> environment = ProgramEnvironment();
  return {[glyphs](std::string_view bytes) { return ShownAsOnScreen(bytes, glyphs); },
          ProgramLookupOf(environment), DeviceEndsAtOnce, environment, glyphs == GlyphSet::kUtf8,
          geteuid() == 0};
}

GlyphSet ChosenGlyphs(std::optional<GlyphSet> chosen) {
  return chosen.value_or(PosixTerminal::Options::FromEnvironment().glyphs);
}

// The check writes its report and nothing else to standard output.
int RunCheck(std::optional<GlyphSet> chosenGlyphs) {
  const BoardCheckHost host = CheckHost(ChosenGlyphs(chosenGlyphs));
  FileChannels files;
  const BoardCheckReport report = CheckBoard(files, host);
  const int printed = PrintAndEnd(report.text);
  return printed != 0 ? printed : report.exitStatus;
}

// The configuration program. Without --set or --repair it is the screen; with
// them it sets the values for a script and says what it did.
int RunSetup(const CommandLine& options) {
  SetupRequest request;
  request.repair = options.repair;
  for (const std::string& pair : options.sets) {
    const std::size_t equals = pair.find('=');
    request.sets.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
  }
  // With a terminal it is the screen; without one it only lists what it
  // would repair.
  const bool screen = request.sets.empty() && !request.repair && SetupScreenCanRun();
  if (const auto unknown = UnknownSetupKey(request)) {
    SayOnStandardError(*unknown + "; nothing was written");
    return 1;
  }

  // A board directory that does not exist is made for a new board, and
  // removed again when nothing could be written into it.
  std::optional<std::filesystem::path> madeDirectory;
  // remove takes a directory only while it is empty.
  const auto removeMadeDirectoryIfEmpty = [&madeDirectory] {
    if (!madeDirectory) return;
    std::error_code error;
    std::filesystem::remove(*madeDirectory, error);
  };
  if (options.boardDirectory) {
    const std::string& directory = *options.boardDirectory;
    if (mkdir(directory.c_str(), 0777) == 0) {
      madeDirectory = std::filesystem::absolute(directory);
    } else if (errno != EEXIST) {
      SayOnStandardError("cannot make the board directory " + QuotedArgument(directory) + ": " +
                         std::strerror(errno));
      return kUsageStatus;
    }
    if (chdir(directory.c_str()) != 0) {
      SayOnStandardError("cannot enter the board directory " + QuotedArgument(directory) + ": " +
                         std::strerror(errno));
      return kUsageStatus;
    }
  }
  if (screen) {
    HostSettings hostSettings;
    hostSettings.glyphs = options.glyphs;
    hostSettings.trueColor = options.trueColor;
    std::error_code noCurrent;
    const std::string boardName =
        options.boardDirectory.value_or(std::filesystem::current_path(noCurrent).string());
    const int status = RunSetupProgram(boardName, hostSettings);
    // A board directory made for a screen that wrote nothing into it goes again.
    removeMadeDirectoryIfEmpty();
    return status;
  }
  const GlyphSet glyphs = ChosenGlyphs(options.glyphs);
  const BoardCheckHost host = CheckHost(glyphs);
  // A termination or a break ends the setup between two steps of its writing;
  // whatever it had not put in place is removed as the channels go.
  const ScopedSignalHandler onTerm(SIGTERM, NoteHostTermination);
  const ScopedSignalHandler onHup(SIGHUP, NoteHostTermination);
  const ScopedSignalHandler onInt(SIGINT, NoteHostTermination);
  SetupOutcome outcome;
  try {
    FileChannels files;
    outcome = RunSetupScript(files, host, request, glyphs);
  } catch (const TerminationRequested& termination) {
    // What was not in place is gone with the channels, so a board directory
    // made for this run may be as empty as it was made.
    removeMadeDirectoryIfEmpty();
    return 128 + termination.signalNumber;
  }
  const int printed = PrintAndEnd(outcome.report);
  if (outcome.status != 0) {
    SayOnStandardError(outcome.refusal);
    removeMadeDirectoryIfEmpty();
    return outcome.status;
  }
  return printed;
}

}  // namespace

int KelvaneMain(std::span<const std::string_view> arguments) {
  // Before the log, the board files or the terminal take a descriptor.
  OpenClosedStandardDescriptors();
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.error.empty()) {
    SayOnStandardError(parsed.error);
    WriteFully(2, "Try 'kelvane --help'.\n");
    return kUsageStatus;
  }
  const CommandLine& options = parsed.options;
  if (options.help) return PrintAndEnd(UsageText());
  if (options.version) return PrintAndEnd(VersionText());
  if (options.setup) return RunSetup(options);

  // A log named on the command line is where the command line was given, so
  // it is opened before the board directory is entered.
  HostSettings hostSettings;
  // Before the log, so that the board files keep a descriptor whatever the
  // log, the wake-up pipe and the terminal take (DescriptorReserve.h).
  DescriptorReserve boardFileReserve;
  hostSettings.boardFileReserve = &boardFileReserve;
  std::unique_ptr<CommandLog> commandLog;
  if (options.logFile && !options.check) {
    std::string whyNot;
    commandLog = OpenCommandLog(*options.logFile, whyNot);
    if (!commandLog) {
      SayOnStandardError("cannot open the log " + QuotedArgument(*options.logFile) + ": " + whyNot);
      return kUsageStatus;
    }
  }
  if (options.systemLog && !options.check) {
    if (!commandLog) commandLog = std::make_unique<CommandLog>(-1);
    commandLog->AlsoToSystemLog();
  }
  hostSettings.commandLog = commandLog.get();

  // The board directory becomes the current one, so the board files are found
  // there and every command starts there too.
  if (options.boardDirectory && chdir(options.boardDirectory->c_str()) != 0) {
    SayOnStandardError("cannot enter the board directory " +
                       QuotedArgument(*options.boardDirectory) + ": " + std::strerror(errno));
    return kUsageStatus;
  }
  if (options.check) {
    boardFileReserve.Release();
    return RunCheck(options.glyphs);
  }
  if (const auto refusal = RootRunRefusal()) {
    SayOnStandardError(*refusal);
    return kUsageStatus;
  }
  hostSettings.glyphs = options.glyphs;
  hostSettings.trueColor = options.trueColor;
  return RunBoard(hostSettings);
}

}  // namespace kelvane
