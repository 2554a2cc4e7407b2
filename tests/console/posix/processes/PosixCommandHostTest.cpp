/*
 * Starts real programs through PosixCommandHost and checks what they receive, what RunAndWait
 * returns and what state the host leaves behind. A recorder program writes its arguments,
 * environment and signal dispositions to the file named by KELVANE_RECORD, which the tests read
 * back; /bin/sh serves where the command has to act. Signal dispositions and timers belong to the
 * whole process, so the tests that change them put them back before they check the results. The
 * last test covers the mapping from spawn errors to results without starting anything.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/posix/processes/PosixCommandHost.h"
#include "support/CommandRecord.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

using Result = CommandHost::StartResult;
using testing::RecordedLines;
using testing::TempDirectory;

// KELVANE_DRIVER_DIR has to be defined as a string literal by the build, as it is joined to the
// file name at compile time.
const std::string kRecorder = KELVANE_DRIVER_DIR "/command_recorder";

// A command line as the runner hands it down: the interpreter and its arguments.
CommandToRun CommandLine(std::string interpreter, std::vector<std::string> arguments) {
  // With two arguments, as in {"-c", "exit 7"}, the second is also copied into the second field.
  // The copy comes before the move of the arguments because a braced list is evaluated from left
  // to right.
  return {{'E', 1},
          arguments.size() == 2 ? arguments[1] : "",
          std::move(interpreter),
          std::move(arguments)};
}

// Nothing of the program is left unreaped.
void ExpectNoChildren() {
  // Asks about any child without blocking: 0 would mean that one still runs, a process id that one
  // was left for this call to reap. Only -1 with ECHILD means there is none.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(PosixCommandHost, StartsTheInterpreterWithItsArgumentsAndTheEnvironmentUnchanged) {
  TempDirectory directory;
  const std::string record = (directory.Path() / "record").string();
  // The entries would show a host that changes the case of a name, drops an empty value or
  // squeezes spaces.
  const std::vector<std::string> environment = {"KELVANE_RECORD=" + record, "comspec=lower",
                                                "EMPTY=", "SPACED=a  b"};
  PosixCommandHost host(environment, -1);

  EXPECT_EQ(host.RunAndWait(CommandLine(kRecorder, {"-c", "go  \"x y\" "})), Result::kStarted);
  const std::string recorded = directory.ReadFile("record");
  EXPECT_EQ(RecordedLines(recorded, "arg "),
            (std::vector<std::string>{kRecorder, "-c", "go  \"x y\" "}));
  EXPECT_EQ(RecordedLines(recorded, "env "), environment);

  // Emptied so that nothing from the first run can pass for the second, whose argument list holds
  // the program's name alone.
  directory.WriteFile("record", "");
  EXPECT_EQ(host.RunAndWait(CommandLine(kRecorder, {})), Result::kStarted);
  EXPECT_EQ(RecordedLines(directory.ReadFile("record"), "arg "),
            std::vector<std::string>{kRecorder});
  ExpectNoChildren();
}

TEST(PosixCommandHost, GivesTheCommandTheSignalsThatTheProgramIgnoresAtTheirDefaults) {
  TempDirectory directory;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved[4];
  // An ignored signal stays ignored across exec, while a handled one falls back to its default.
  // Unless the host resets these four, the recorder finds them ignored.
  const int signalNumbers[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};
  for (int index = 0; index < 4; ++index) {
    sigaction(signalNumbers[index], &ignore, &saved[index]);
  }

  PosixCommandHost host({"KELVANE_RECORD=" + (directory.Path() / "record").string()}, -1);
  const Result result = host.RunAndWait(CommandLine(kRecorder, {}));
  for (int index = 0; index < 4; ++index) sigaction(signalNumbers[index], &saved[index], nullptr);

  EXPECT_EQ(result, Result::kStarted);
  EXPECT_EQ(RecordedLines(directory.ReadFile("record"), "signal "),
            (std::vector<std::string>{"SIGINT default", "SIGQUIT default", "SIGPIPE default",
                                      "SIGXFSZ default"}));
}

int testSignalsReceived = 0;
void CountTestSignal(int) { ++testSignalsReceived; }

TEST(PosixCommandHost, IgnoresInterruptsWhileTheCommandRunsAndRestoresThemAfter) {
  struct sigaction own {};
  own.sa_handler = CountTestSignal;
  struct sigaction savedInterrupt {};
  struct sigaction savedQuit {};
  sigaction(SIGINT, &own, &savedInterrupt);
  sigaction(SIGQUIT, &own, &savedQuit);
  testSignalsReceived = 0;

  PosixCommandHost host({}, -1);
  // Ctrl-C and Ctrl-\ at the terminal reach the program too while the command runs.
  EXPECT_EQ(host.RunAndWait(CommandLine("/bin/sh", {"-c", "kill -INT $PPID; kill -QUIT $PPID"})),
            Result::kStarted);

  // One call both puts the earlier action back and hands out the one in force, which is what the
  // host left after the command.
  struct sigaction interruptAfter {};
  struct sigaction quitAfter {};
  sigaction(SIGINT, &savedInterrupt, &interruptAfter);
  sigaction(SIGQUIT, &savedQuit, &quitAfter);
  // A signal that arrives while ignored is discarded. Had the host blocked the two instead, they
  // would have stayed pending and reached the handler later.
  EXPECT_EQ(testSignalsReceived, 0);
  EXPECT_EQ(interruptAfter.sa_handler, CountTestSignal);
  EXPECT_EQ(quitAfter.sa_handler, CountTestSignal);
}

TEST(PosixCommandHost, ReturnsStartedWhateverTheCommandDoesAndReapsIt) {
  PosixCommandHost host({}, -1);
  // The result tells only whether the interpreter started: a shell that exits with 7, exits with
  // 127 for an unknown command or dies by SIGKILL still counts as started.
  for (const char* command :
       {"exit 0", "exit 7", "no-such-command-here 2>/dev/null", "kill -9 $$"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(host.RunAndWait(CommandLine("/bin/sh", {"-c", command})), Result::kStarted);
    ExpectNoChildren();
  }
}

TEST(PosixCommandHost, ReportsAFailedStartAsFailed) {
  TempDirectory directory;
  directory.WriteFile("not-executable", "#!/bin/sh\nexit 0\n");
  // The literal is split because the E would otherwise be read as another hex digit of \x7f.
  directory.WriteFile("bad-format",
                      "\x7f"
                      "ELF garbage that is no program");
  // Made executable so that the start fails on the file's contents and not on its permissions.
  chmod((directory.Path() / "bad-format").c_str(), 0755);
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"no such file", (directory.Path() / "missing").string()},
      {"no such directory", "/no/such/directory/sh"},
      {"empty path", ""},
      {"a directory", directory.Path().string()},
      {"not executable", (directory.Path() / "not-executable").string()},
      {"not a program", (directory.Path() / "bad-format").string()},
  };
  PosixCommandHost host({}, -1);
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(host.RunAndWait(CommandLine(testCase.path, {"-c", "true"})), Result::kFailed);
  }
  ExpectNoChildren();
}

// Empty but needed: an ignored SIGALRM would not interrupt the wait, and the default action would
// end the test process.
void OnAlarm(int) {}

TEST(PosixCommandHost, KeepsWaitingWhenASignalInterruptsTheWait) {
  TempDirectory directory;
  struct sigaction alarm {};
  alarm.sa_handler = OnAlarm;  // no SA_RESTART: waitpid fails with EINTR
  struct sigaction saved {};
  sigaction(SIGALRM, &alarm, &saved);
  // One signal every 20 ms makes about 15 interruptions during the command's 0.3 s.
  itimerval every20ms{{0, 20'000}, {0, 20'000}};
  setitimer(ITIMER_REAL, &every20ms, nullptr);

  PosixCommandHost host({}, -1);
  const std::string done = (directory.Path() / "done").string();
  const Result result =
      host.RunAndWait(CommandLine("/bin/sh", {"-c", "sleep 0.3; : > '" + done + "'"}));

  // The timer stops before the old action returns, since a late SIGALRM could otherwise meet the
  // default and end the process.
  itimerval stop{};
  setitimer(ITIMER_REAL, &stop, nullptr);
  sigaction(SIGALRM, &saved, nullptr);
  EXPECT_EQ(result, Result::kStarted);
  struct stat info {};
  EXPECT_EQ(stat(done.c_str(), &info), 0) << "returned before the command had ended";
  ExpectNoChildren();
}

TEST(StartResultOfSpawnError, CountsLackOfMemoryOrProcessesApart) {
  for (int error : {ENOMEM, EAGAIN}) {
    SCOPED_TRACE(error);
    EXPECT_EQ(StartResultOfSpawnError(error), Result::kNoMemory);
  }
  for (int error : {ENOENT, EACCES, ENOEXEC, ENOTDIR, E2BIG, EMFILE, ENFILE, ELOOP}) {
    SCOPED_TRACE(error);
    EXPECT_EQ(StartResultOfSpawnError(error), Result::kFailed);
  }
}

}  // namespace
}  // namespace kelvane
