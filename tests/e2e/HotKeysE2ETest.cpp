// The hot keys with the kelvane binary in a pseudo-terminal. libvterm does not
// speak the kitty keyboard protocol, so the test answers its query itself and
// types the protocol's key reports; the printer is a stand-in lp on PATH.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "harness/KittyTerminal.h"
#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"
#include "support/BoardFixture.h"
#include "support/PrivateCups.h"
#include "support/StandInLp.h"

namespace kelvane::testing {
namespace {

using namespace std::chrono_literals;

// Key reports of the kitty keyboard protocol.
constexpr std::string_view kCtrlNumLock = "\x1b[57360;5u";
constexpr std::string_view kPause = "\x1b[57362u";
constexpr std::string_view kCtrlPrintScreen = "\x1b[57361;5u";
constexpr std::string_view kEscape = "\x1b[27u";

const std::regex kPromptPattern(
    R"(^[0-9]{2}:[0-5][0-9]:[0-5][0-9]:[01][0-9]-[0-3][0-9]-[0-9]{4}:Night Owl>)");

PtyOptions BoardOptions(const BoardFixture& board, const std::string& path) {
  PtyOptions options;
  options.arguments = {KELVANE_BINARY};
  options.workingDirectory = board.Path();
  options.environment["COMSPEC"] = board.InterpreterPath().string();
  options.environment["PATH"] = path;
  return options;
}

// Starts the program on a terminal that has the kitty keyboard protocol: the
// first cursor query is answered with the protocol's flags before DA1, later
// ones by the emulator.
void AnswerAsKitty(PtyProgram& program) {
  ASSERT_TRUE(kitty::AnswerFirstQuery(program)) << program.Describe();
}

bool WaitForPrompt(PtyProgram& program, int row) {
  return program.WaitFor(
      [&] { return std::regex_search(program.Screen().RowText(row), kPromptPattern); },
      kDefaultTimeout, "the prompt on row " + std::to_string(row));
}

std::string Row(PtyProgram& program, int row) {
  std::string text = program.Screen().RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void Reply(PtyProgram& program, std::string_view text) {
  program.Type(text);
  program.Type(keys::kEnter);
}

void ExpectCleanEnd(PtyProgram& program, int status = 0) {
  const auto exit = program.WaitForExit();
  ASSERT_TRUE(exit) << program.Describe();
  EXPECT_EQ(*exit, ExitStatus::Code(status)) << program.Describe();
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

// Keys typed during the prompt's short pause are discarded: one every while.
void AnswerTheHitAnyKeyPrompt(PtyProgram& program) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (program.Running() && std::chrono::steady_clock::now() < deadline) {
    program.Type("k");
    program.WaitFor([&] { return !program.Running(); }, 300ms);
  }
}

// How a run is set up: which printer, which terminal, which board.
struct RunSetup {
  // The stand-in lp on PATH; nullopt: no lp on PATH at all.
  std::optional<StandInLp::Behaviour> spooler = StandInLp::Behaviour::kRecords;
  // A scheduler of the test's own, reached through the system's lp, in place of the stand-in.
  const PrivateCups* cups = nullptr;
  // A terminal that has the kitty keyboard protocol.
  bool kitty = true;
  BoardFiles files = {};
  // The board's interpreter runs the command lines it records.
  bool runCommands = false;
};

// The program on a board as `setup` says.
struct HotKeysRun {
  explicit HotKeysRun(const RunSetup& runSetup = {})
      : setup(runSetup),
        board(setup.files),
        lp(setup.spooler.value_or(StandInLp::Behaviour::kRecords)),
        program(Options()) {
    if (setup.kitty) AnswerAsKitty(program);
  }

  PtyOptions Options() const {
    const std::string path = setup.cups != nullptr ? "/usr/bin:/bin"
                             : setup.spooler       ? lp.SearchPath()
                                                   : board.Path().string();
    PtyOptions options = BoardOptions(board, path);
    options.answerQueries = !setup.kitty;
    if (setup.runCommands) options.environment["KELVANE_TEST_RUN_COMMANDS"] = "1";
    if (setup.cups != nullptr) options.environment["CUPS_SERVER"] = setup.cups->Server();
    return options;
  }

  bool AtThePrompt() { return !::testing::Test::HasFatalFailure() && WaitForPrompt(program, 1); }

  const RunSetup setup;
  const BoardFixture board;
  const StandInLp lp;
  PtyProgram program;
};

TEST(PauseKey, CtrlNumLockHoldsTheStartUpPauseUntilAKeyThatIsThenLost) {
  HotKeysRun run;
  PtyProgram& program = run.program;
  ASSERT_TRUE(program.WaitForRowText(3, "Make sure you run the config program first!"))
      << program.Describe();
  program.Type(kCtrlNumLock);
  // The start-up pause lasts about a second; the program is held past it.
  program.PumpFor(2500ms);
  EXPECT_EQ(Row(program, 3), "Make sure you run the config program first!") << program.Describe();
  program.Type("x");
  ASSERT_TRUE(WaitForPrompt(program, 1)) << program.Describe();
  // Had the x reached the reply, "xq" would be no command.
  Reply(program, "q");
  ExpectCleanEnd(program);
}

TEST(PauseKey, PauseHoldsAReplyAndTheKeyThatEndsItIsNotTyped) {
  HotKeysRun run;
  PtyProgram& program = run.program;
  ASSERT_TRUE(run.AtThePrompt()) << program.Describe();
  program.Type(kPause);
  program.Type("a");
  program.Type("b");
  ASSERT_TRUE(program.WaitFor([&] { return Row(program, 1).ends_with(">b"); }))
      << program.Describe();
  program.Type(kEscape);
  Reply(program, "q");
  ExpectCleanEnd(program);
}

TEST(PrinterEcho, CtrlPrtScPrintsTheReplyAndWhatFollowsUntilCtrlPrtScAgain) {
  HotKeysRun run;
  PtyProgram& program = run.program;
  ASSERT_TRUE(run.AtThePrompt()) << program.Describe();
  program.Type(kCtrlPrintScreen);
  // The editing echo is not printed: only the reply as Enter leaves it.
  program.Type("?x");
  program.Type(keys::kBackspace);
  program.Type(keys::kEnter);
  ASSERT_TRUE(WaitForPrompt(program, 8)) << program.Describe();
  program.Type(kCtrlPrintScreen);
  ASSERT_TRUE(program.WaitFor([&] { return run.lp.Jobs().size() == 1; })) << program.Describe();
  const std::string job = run.lp.Jobs().front();
  const std::string expected =
      "?\r\nThis version's commands are:\r\nB-Load the BBS up\r\nE-External programs\r\n"
      "Q-Quit to DOS\r\nC-Color configuration\r\nS-Shell\r\nT-Text editor\r\n";
  ASSERT_GE(job.size(), expected.size()) << Printable(job);
  EXPECT_EQ(job.substr(0, expected.size()), expected) << Printable(job);
  EXPECT_TRUE(std::regex_match(job.substr(expected.size()),
                               std::regex(R"([0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9-]{10}:Night Owl>)")))
      << Printable(job);
  Reply(program, "q");
  ExpectCleanEnd(program);
  EXPECT_EQ(run.lp.Jobs().size(), 1u) << "the echo was off at the end";
}

TEST(PrinterEcho, AnEchoStillOnAtTheEndEndsItsJobWithTheProgram) {
  HotKeysRun run;
  PtyProgram& program = run.program;
  ASSERT_TRUE(run.AtThePrompt()) << program.Describe();
  program.Type(kCtrlPrintScreen);
  Reply(program, "q");
  ExpectCleanEnd(program);
  EXPECT_EQ(run.lp.Jobs(), (std::vector<std::string>{"q\r\n"}));
}

// At the prompt, Ctrl+PrtSc twice with nothing printed between, then Q.
void SwitchTheEchoOnAndOffAndQuit(HotKeysRun& run) {
  PtyProgram& program = run.program;
  ASSERT_TRUE(run.AtThePrompt()) << program.Describe();
  program.Type(kCtrlPrintScreen);
  program.PumpFor(500ms);
  program.Type(kCtrlPrintScreen);
  program.PumpFor(500ms);
  Reply(program, "q");
  ExpectCleanEnd(program);
}

TEST(PrinterEcho, SwitchedOnAndOffWithNothingPrintedBetweenIsNoJob) {
  // lp refuses a job that holds no byte, as this stand-in refuses every job.
  HotKeysRun run({.spooler = StandInLp::Behaviour::kRefusesAtEnd});
  SwitchTheEchoOnAndOffAndQuit(run);
  EXPECT_FALSE(run.lp.Started());
}

TEST(PrinterEcho, ASpoolerThatFailsEndsTheProgramWithItsReport) {
  struct Case {
    std::string_view name;
    std::optional<StandInLp::Behaviour> lp;  // nullopt: no lp on PATH
    std::string_view report;
    int status;
  };
  const std::vector<Case> cases = {
      {"no spooler", std::nullopt, "Device timeout in module KELVANE  at address ", 24},
      {"a spooler that ends at once", StandInLp::Behaviour::kExitsAtOnce,
       "Device fault in module KELVANE  at address ", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HotKeysRun run({.spooler = c.lp});
    PtyProgram& program = run.program;
    ASSERT_TRUE(run.AtThePrompt()) << program.Describe();
    program.Type(kCtrlPrintScreen);
    // The spooler starts with the reply's first printed byte; the help that
    // follows, asked again, finds it gone.
    Reply(program, "?");
    if (c.lp) {
      ASSERT_TRUE(program.WaitFor([&] { return run.lp.Started(); })) << program.Describe();
      // Until the spooler has gone, what is printed still fits in its pipe.
      const auto reported = [&] {
        return program.Screen().Text().find(c.report) != std::string::npos;
      };
      for (int asked = 0; asked < 20 && !reported(); ++asked) {
        Reply(program, "?");
        program.PumpFor(500ms);
      }
    }
    ASSERT_TRUE(program.WaitForText(c.report)) << program.Describe();
    ASSERT_TRUE(program.WaitForText("Hit any key to return to system")) << program.Describe();
    AnswerTheHitAnyKeyPrompt(program);
    ExpectCleanEnd(program, c.status);
  }
}

// The printer echo through the system's lp to a print scheduler of the test's own.
class PrinterEchoOnCups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cups.Available()) GTEST_SKIP() << cups.Why();
  }

  // Switches the echo on, asks for the help and waits for the prompt below it.
  static void PrintTheHelp(HotKeysRun& run) {
    PtyProgram& program = run.program;
    ASSERT_TRUE(run.AtThePrompt()) << program.Describe();
    program.Type(kCtrlPrintScreen);
    Reply(program, "?");
    ASSERT_TRUE(WaitForPrompt(program, 8)) << program.Describe();
  }

  const PrivateCups cups;
};

TEST_F(PrinterEchoOnCups, TheSchedulerKeepsWhatWasPrintedWithItsLinesEndedInCrLf) {
  HotKeysRun run({.cups = &cups});
  PtyProgram& program = run.program;
  PrintTheHelp(run);
  program.Type(kCtrlPrintScreen);
  ASSERT_TRUE(program.WaitFor([&] { return cups.JobDocuments().size() == 1; }))
      << program.Describe() << cups.Describe();
  const std::string job = cups.JobDocuments().front();
  EXPECT_TRUE(job.starts_with("?\r\nThis version's commands are:\r\nB-Load the BBS up\r\n"
                              "E-External programs\r\nQ-Quit to DOS\r\nC-Color configuration\r\n"
                              "S-Shell\r\nT-Text editor\r\n"))
      << Printable(job);
  Reply(program, "q");
  ExpectCleanEnd(program);
  EXPECT_EQ(cups.JobCount(), 1);
}

TEST_F(PrinterEchoOnCups, OnAndOffWithNothingPrintedBetweenGivesTheSchedulerNoJob) {
  HotKeysRun run({.cups = &cups});
  SwitchTheEchoOnAndOffAndQuit(run);
  EXPECT_EQ(cups.JobCount(), 0);
}

TEST_F(PrinterEchoOnCups, ADisabledQueueHoldsTheJobUntilItIsEnabled) {
  ASSERT_TRUE(cups.Queue("cupsdisable"));
  HotKeysRun run({.cups = &cups});
  PtyProgram& program = run.program;
  PrintTheHelp(run);
  program.Type(kCtrlPrintScreen);
  ASSERT_TRUE(program.WaitFor([&] { return cups.JobCount() == 1; }))
      << program.Describe() << cups.Describe();
  Reply(program, "q");
  ExpectCleanEnd(program);
  EXPECT_EQ(cups.PendingJobs(), 1);
  ASSERT_TRUE(cups.Queue("cupsenable"));
  EXPECT_TRUE(program.WaitFor([&] { return cups.PendingJobs() == 0; }));
}

TEST_F(PrinterEchoOnCups, ARejectingQueueIsADeviceFault) {
  ASSERT_TRUE(cups.Queue("cupsreject"));
  HotKeysRun run({.cups = &cups});
  PtyProgram& program = run.program;
  ASSERT_TRUE(run.AtThePrompt()) << program.Describe();
  program.Type(kCtrlPrintScreen);
  Reply(program, "?");
  // lp gives up on the job as soon as it is told; the fault shows at the next
  // printed byte or, at the latest, when the echo is switched off.
  program.PumpFor(1s);
  program.Type(kCtrlPrintScreen);
  ASSERT_TRUE(program.WaitForText("Device fault in module KELVANE  at address "))
      << program.Describe();
  AnswerTheHitAnyKeyPrompt(program);
  ExpectCleanEnd(program, 25);
}

constexpr std::string_view kUtilityRequest = "Enter external utility : ";

int Occurrences(std::string_view text, std::string_view part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// B runs three commands, each with the terminal handed over and taken back;
// then Q ends the program.
void RunTheBoardCommandsAndQuit(HotKeysRun& run) {
  PtyProgram& program = run.program;
  ASSERT_TRUE(run.AtThePrompt()) << program.Describe();
  Reply(program, "b");
  ASSERT_TRUE(program.WaitFor([&] { return run.board.RecordedCalls().size() == 3; }))
      << program.Describe();
  ASSERT_TRUE(WaitForPrompt(program, 2)) << program.Describe();
  Reply(program, "q");
  ExpectCleanEnd(program);
}

TEST(HotKeysDuringACommand, AreNeitherRequestsNorTypedKeysAfterIt) {
  // kitty reports Pause and Ctrl+PrtSc in its protocol's form even when the
  // protocol is off, as it is while a command has the terminal.
  RunSetup setup;
  setup.runCommands = true;
  setup.files.extfiles = "sleep 2\r\n";
  HotKeysRun run(setup);
  PtyProgram& program = run.program;
  ASSERT_TRUE(run.AtThePrompt()) << program.Describe();
  Reply(program, "e");
  ASSERT_TRUE(program.WaitForText("1:sleep 2")) << program.Describe();
  Reply(program, "1");
  ASSERT_TRUE(program.WaitFor([&] { return run.board.RecordedCalls().size() == 1; }))
      << program.Describe();
  program.Type(kPause);
  program.Type(kCtrlPrintScreen);
  // The menu comes again with no key to end a pause, and its reply is typed
  // as it is, with no hot key before it.
  ASSERT_TRUE(program.WaitFor([&] { return Occurrences(program.Screen().Text(), kUtilityRequest) == 2; }))
      << program.Describe();
  Reply(program, "0");
  ASSERT_TRUE(program.WaitFor([&] { return Occurrences(program.Output(), ":Night Owl>") == 2; }))
      << program.Describe();
  Reply(program, "q");
  ExpectCleanEnd(program);
  EXPECT_FALSE(run.lp.Started()) << "the printer echo was switched on";
}

TEST(KittyKeyboardProtocol, PoppedForEveryCommandAndAtTheEndPushedAgainAfterEach) {
  HotKeysRun run;
  RunTheBoardCommandsAndQuit(run);
  EXPECT_EQ(kitty::PushesAndPops(run.program.Output()), "+-+-+-+-");
}

TEST(KittyKeyboardProtocol, ATerminalWithoutItIsAskedOnceAndGetsNothingElse) {
  HotKeysRun run({.kitty = false});
  PtyProgram& program = run.program;
  RunTheBoardCommandsAndQuit(run);
  EXPECT_EQ(kitty::PushesAndPops(program.Output()), "");
  const std::string& output = program.Output();
  const std::size_t asked = output.find("\x1b[?u");
  ASSERT_NE(asked, std::string::npos);
  EXPECT_EQ(output.find("\x1b[?u", asked + 1), std::string::npos);
}

TEST(KittyKeyboardProtocol, ACrashPopsTheFlagsWithTheTerminalRestore) {
  HotKeysRun run;
  PtyProgram& program = run.program;
  ASSERT_TRUE(run.AtThePrompt()) << program.Describe();
  program.Signal(SIGSEGV);
  ExpectCleanEnd(program, 255);
  EXPECT_EQ(kitty::PushesAndPops(program.Output()), "+-");
}

}  // namespace
}  // namespace kelvane::testing
