/*
 * Checks how a run of the control program ends: what is reported and where, whether a key is
 * awaited, the close-down and the exit status. A fixture joins a ProcessLayer to a recording
 * terminal, a scripted keyboard and a channel closer that can fail on demand; its Run notes a
 * location first, then lets the control program return or throw. The report goes to the screen or
 * to the redirected output, the channels are closed while the terminal is still held, and the
 * terminal is released last. ProcessState outlives the run, and ErrorStopLine reads the error from
 * it afterwards.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/Termination.h"
#include "console/posix/FdOutputStream.h"
#include "console/process/ProcessLayer.h"
#include "support/RecordingPrinter.h"
#include "support/RecordingTerminal.h"
#include "support/ScriptedKeyboard.h"
#include "support/StringOutputStream.h"

namespace kelvane {
namespace {

using testing::RecordingPrinter;
using testing::RecordingTerminal;
using testing::ScriptedKeyboard;
using testing::StringOutputStream;

// Printed as 1A2B:00C4, with both halves padded to four upper-case hex digits.
constexpr ErrorLocation kStep{0x1A2B, 0x00C4};
const std::string kFileNotFoundReport =
    "\r\nFile not found in module KELVANE  at address 1A2B:00C4\r\n";

// A process layer on a recording terminal, with a screen that is the console
// or writes to a string, and a channel closer that can be told to fail.
struct ProcessFixture {
  // Without an output of its own a test writes to standardOutput, where the bytes can be compared.
  // Screen and layer have to get the same stream, or the report and the program's text would part
  // ways.
  explicit ProcessFixture(bool inputIsConsole = true, bool outputIsConsole = true,
                          OutputStream* output = nullptr)
      : screen(terminal, output != nullptr ? *output : standardOutput, outputIsConsole),
        layer(state, screen, terminal, keyboard, output != nullptr ? *output : standardOutput,
              steps, nullptr, [this] { CloseChannels(); }) {
    // The state holds the opposite of the constructor's arguments: redirected where they say
    // console. The screen is started here too, so a test that needs a clean one clears it itself.
    state.inputRedirected = !inputIsConsole;
    state.outputRedirected = !outputIsConsole;
    screen.StartScreen();
  }

  void CloseChannels() {
    // One entry for each close-down attempt, telling whether the terminal was already gone by
    // then.
    releasedWhenClosing.push_back(terminal.Released());
    if (!closingErrors.empty()) {
      const MessageKey key = closingErrors.front();
      // The error leaves the queue before it is raised, so the close-down that starts again
      // afterwards finds none and gets through.
      closingErrors.erase(closingErrors.begin());
      RaiseError(key);
    }
  }

  int Run(const std::function<void()>& controlProgram, int status = 0) {
    return layer.Run([&] {
      // Notes the location that a later error is reported at; a control program that throws at
      // once would otherwise have none from this run.
      steps.PollBetweenSteps(kStep);
      controlProgram();
      return status;
    });
  }

  RecordingTerminal terminal;
  StringOutputStream standardOutput;
  ScriptedKeyboard keyboard;
  ProcessState state;
  TextScreen screen;
  // Has to be declared ahead of the layer, which is constructed with it.
  StepPoll steps{nullptr};
  ProcessLayer layer;
  // Used only by the closer while a run is under way, when all members exist; that is why these
  // two may follow the layer.
  std::vector<MessageKey> closingErrors;
  std::vector<bool> releasedWhenClosing;
};

TEST(ErrorReport, NamesModuleAndLocationBelowTheLineNumberPiece) {
  EXPECT_EQ(ErrorReport(53, kStep), kFileNotFoundReport);
  // A number without a message of its own still gets a full report, with the location as usual.
  EXPECT_EQ(ErrorReport(60, {0, 0xFFFF}),
            "\r\nUnprintable error in module KELVANE  at address 0000:FFFF\r\n");
  EXPECT_EQ(ErrorReport(messages::kOutOfStackSpace, {0xBEEF, 1}),
            "\r\nOut of stack space in module KELVANE  at address BEEF:0001\r\n");
}

TEST(ErrorReport, AStartUpFailureIsTheMessageAlone) {
  // The location is passed but left out of the text, and no line end follows.
  EXPECT_EQ(ErrorReport(messages::kRequiresDos210, kStep), "\r\nRequires DOS 2.10 or later");
  EXPECT_EQ(ErrorReport(messages::kStartUpOutOfMemory, kStep), "\r\nOut of memory");
}

TEST(LowLevelFaultReport, IsTheHeadingAndTheFaultText) {
  EXPECT_EQ(LowLevelFaultReport(messages::kIntegerDivideByZero),
            "\r\nrun-time error R6003\r\n- integer divide by 0\r\n");
}

TEST(ExitStatusOfError, IsTheErrorNumberOr255) {
  EXPECT_EQ(ExitStatusOfError(5), 5);
  EXPECT_EQ(ExitStatusOfError(53), 53);
  EXPECT_EQ(ExitStatusOfError(255), 255);
  // Messages that are not numbered errors have no status of their own and share 255, which is also
  // the highest number passed through as it is.
  EXPECT_EQ(ExitStatusOfError(messages::kStringSpaceCorrupt), 255);
  EXPECT_EQ(ExitStatusOfError(messages::kRequiresDos210), 255);
}

TEST(ProcessLayerRun, EveryEndWritesItsReportClosesDownAndExitsWithItsStatus) {
  struct Case {
    const char* name;
    std::function<void()> controlProgram;
    int normalStatus;
    std::string bytes;
    int exitStatus;
  };
  // Error stops exit with their error number, and a signal with 128 plus its number. A failed
  // allocation is reported as error 14, Out of string space. A break counts as a normal end with
  // status 0, and its text has no line ends around it.
  const Case cases[] = {
      {"normal end", [] {}, 0, "", 0},
      {"line-1 refusal", [] {}, 1, "", 1},
      {"error stop", [] { RaiseError(errors::kFileNotFound); }, 0, kFileNotFoundReport, 53},
      {"unprintable error", [] { RaiseError(1); }, 0,
       "\r\nUnprintable error in module KELVANE  at address 1A2B:00C4\r\n", 1},
      {"start-up failure", [] { RaiseError(messages::kRequiresDos210); }, 0,
       "\r\nRequires DOS 2.10 or later", 255},
      {"break stop", [] { RaiseError(messages::kBreak); }, 0, "*Break*", 0},
      {"low-level fault", [] { RaiseError(messages::kIntegerDivideByZero); }, 0,
       "\r\nrun-time error R6003\r\n- integer divide by 0\r\n", 255},
      {"termination", [] { throw TerminationRequested{SIGTERM}; }, 0, "", 128 + SIGTERM},
      {"hang-up", [] { throw TerminationRequested{SIGHUP}; }, 0, "", 128 + SIGHUP},
      {"out of memory", [] { throw std::bad_alloc(); }, 0,
       "\r\nOut of string space in module KELVANE  at address 1A2B:00C4\r\n", 14},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ProcessFixture fixture(false, false);
    // A key is ready, so a prompt shown by mistake would read it and be caught by the KeysLeft
    // check below.
    fixture.keyboard.Type("x");
    EXPECT_EQ(fixture.Run(testCase.controlProgram, testCase.normalStatus), testCase.exitStatus);
    EXPECT_EQ(fixture.standardOutput.bytes, testCase.bytes);
    // One entry that is false: the channels were closed once, with the terminal still held.
    EXPECT_EQ(fixture.releasedWhenClosing, std::vector<bool>{false});
    EXPECT_TRUE(fixture.terminal.Released());
    EXPECT_EQ(fixture.keyboard.KeysLeft(), 1u) << "no key may be awaited when redirected";
  }
}

// Raises an error with what the program was at attached.
std::function<void()> RaiseAbout(MessageKey key, KelvaneError::Subject::Kind kind,
                                 std::string text) {
  // The error is built when the step runs, from copies of the arguments. It is thrown directly
  // because RaiseError takes nothing but the key.
  return [=] {
    KelvaneError error(key);
    error.Attach(kind, text);
    throw error;
  };
}

TEST(ErrorStopLine, SaysTheStopsErrorWhereAndWhatItWasAtAfterAnErrorStopOnly) {
  using Kind = KelvaneError::Subject::Kind;
  // The subject's kind decides the ending of the line: a file is quoted, a command is named or, if
  // empty, called the shell, and the printer needs no text. Control characters are written as
  // escapes, ESC as \033 and BEL as \a, so the line can't act on the terminal it is shown on. Ends
  // other than an error stop give no line.
  const struct {
    const char* name;
    std::function<void()> controlProgram;
    std::optional<std::string> line;
  } cases[] = {
      {"a board file", RaiseAbout(errors::kFileNotFound, Kind::kBoardFile, "/srv/bbs/COLORS.CHG"),
       "kelvane: error 53 (File not found) at 1A2B:00C4 in '/srv/bbs/COLORS.CHG'; kelvane --check "
       "says more"},
      {"a path that would act on a terminal",
       RaiseAbout(errors::kInputPastEndOfFile, Kind::kBoardFile, "/b\x1B]0;T\a/UTILS.CNF"),
       "kelvane: error 62 (Input past end of file) at 1A2B:00C4 in '/b\\033]0;T\\a/UTILS.CNF'; "
       "kelvane --check says more"},
      {"a command", RaiseAbout(errors::kOutOfMemory, Kind::kCommand, "go it's"),
       "kelvane: error 7 (Out of memory) at 1A2B:00C4 starting the command 'go it\\'s'"},
      {"the shell", RaiseAbout(errors::kIllegalFunctionCall, Kind::kCommand, ""),
       "kelvane: error 5 (Illegal function call) at 1A2B:00C4 starting the shell"},
      {"the printer", RaiseAbout(errors::kDeviceTimeout, Kind::kPrinter, ""),
       "kelvane: error 24 (Device timeout) at 1A2B:00C4 echoing the screen to the printer"},
      {"nothing known", [] { RaiseError(errors::kOverflow); },
       "kelvane: error 6 (Overflow) at 1A2B:00C4"},
      {"the normal end", [] {}, std::nullopt},
      {"the break stop", [] { RaiseError(messages::kBreak); }, std::nullopt},
      {"a low-level fault", [] { RaiseError(messages::kIntegerDivideByZero); }, std::nullopt},
      {"a start-up failure", [] { RaiseError(messages::kRequiresDos210); }, std::nullopt},
      {"a termination", [] { throw TerminationRequested{SIGTERM}; }, std::nullopt},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ProcessFixture fixture(false, false);
    fixture.Run(testCase.controlProgram);
    EXPECT_EQ(ErrorStopLine(fixture.state, true), testCase.line);
  }
}

TEST(ErrorStopLine, NamesTheErrorThatStoppedTheCloseDownLast) {
  ProcessFixture fixture(false, false);
  // The close-down fails after the error stop, and the later error takes over the whole line:
  // number 61 is named, and the file of the first error is gone with it.
  fixture.closingErrors = {errors::kDiskFull};
  fixture.Run(RaiseAbout(errors::kFileNotFound, KelvaneError::Subject::Kind::kBoardFile, "/b/X"));
  EXPECT_EQ(ErrorStopLine(fixture.state, true), "kelvane: error 61 (Disk full) at 1A2B:00C4");
}

TEST(ProcessLayerRun, ErrorAfterClearScreenLeavesRowOneEmptyAndPromptsOnRowFour) {
  ProcessFixture fixture;
  // The control program reads "r"; "ab" is typed ahead when the error comes.
  fixture.keyboard.Type("rab").Pause().Type("k");
  fixture.keyboard.OnWait([&] {
    // With just "k" left, the wait is the one at the prompt, so its text must already be on the
    // screen.
    if (fixture.keyboard.KeysLeft() == 1) {
      EXPECT_EQ(fixture.terminal.RowText(4), "Hit any key to return to system");
    }
  });
  const int status = fixture.Run([&] {
    fixture.keyboard.ReadKey();
    fixture.screen.ClearScreen();
    RaiseError(errors::kFileNotFound);
  });

  EXPECT_EQ(status, 53);
  // The report opens with a line end, so it leaves row 1 and stands on row 2. Its closing line end
  // leads to row 3, which stays empty above the prompt.
  EXPECT_EQ(fixture.terminal.RowText(1), "");
  EXPECT_EQ(fixture.terminal.RowText(2), "File not found in module KELVANE  at address 1A2B:00C4");
  EXPECT_EQ(fixture.terminal.RowText(3), "");
  EXPECT_EQ(fixture.terminal.RowText(4), "Hit any key to return to system");
  EXPECT_EQ(fixture.terminal.Cursor(), (ScreenPosition{5, 1}));
  EXPECT_EQ(fixture.keyboard.KeysLeft(), 0u) << "the typed-ahead keys are discarded, one is read";
  EXPECT_GE(fixture.keyboard.Discards(), 1);
  EXPECT_TRUE(fixture.terminal.Released());
}

TEST(ProcessLayerRun, BreakStandsRightAfterTheReplyWithThePromptBelow) {
  ProcessFixture fixture;
  // The pause keeps the space from counting as typed ahead, so it is there to answer the prompt.
  fixture.keyboard.Pause().Type(" ");
  const int status = fixture.Run([&] {
    fixture.screen.ClearScreen();
    fixture.screen.PrintText("21:05:07:03-07-1994:Night Owl>abc");
    // Showing and hiding the cursor must not move the print position: the break text has to follow
    // the reply directly.
    fixture.screen.ShowCursor(CursorShape::kNormal);
    fixture.screen.ShowCursor(CursorShape::kHidden);
    RaiseError(messages::kBreak);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fixture.terminal.RowText(1), "21:05:07:03-07-1994:Night Owl>abc*Break*");
  EXPECT_EQ(fixture.terminal.RowText(2), "Hit any key to return to system");
  EXPECT_EQ(fixture.terminal.Cursor(), (ScreenPosition{3, 1}));
}

// Either redirection rules out the prompt. With the output still on the console the report is
// shown there, but row 4 stays empty and the key unread.
TEST(ProcessLayerRun, RedirectedInputAloneShowsTheReportWithoutPrompt) {
  ProcessFixture fixture(false, true);
  fixture.keyboard.Type("k");
  EXPECT_EQ(fixture.Run([] { RaiseError(errors::kInputPastEndOfFile); }), 62);
  EXPECT_EQ(fixture.terminal.RowText(2),
            "Input past end of file in module KELVANE  at address 1A2B:00C4");
  EXPECT_EQ(fixture.terminal.RowText(4), "");
  EXPECT_EQ(fixture.keyboard.KeysLeft(), 1u);
}

TEST(ProcessLayerRun, AnErrorWhileClosingIsASecondReportAndTheCloseDownStartsAgain) {
  {
    SCOPED_TRACE("after an error stop");
    ProcessFixture fixture(false, false);
    // The closer fails once. The second error is reported below the first, its number becomes the
    // exit status, and the channels are closed a second time.
    fixture.closingErrors = {errors::kDiskFull};
    EXPECT_EQ(fixture.Run([] { RaiseError(errors::kFileNotFound); }), 61);
    EXPECT_EQ(fixture.standardOutput.bytes,
              kFileNotFoundReport + "\r\nDisk full in module KELVANE  at address 1A2B:00C4\r\n");
    EXPECT_EQ(fixture.releasedWhenClosing.size(), 2u);
  }
  {
    SCOPED_TRACE("after the normal end, with the prompt on the console");
    ProcessFixture fixture;
    // The program itself ended well, so the failed close-down is the only error: it sets the
    // status to 57 and brings up the prompt that a normal end doesn't show.
    fixture.closingErrors = {errors::kDeviceIoError};
    fixture.keyboard.Type("k");
    EXPECT_EQ(fixture.Run([&] { fixture.screen.ClearScreen(); }), 57);
    EXPECT_EQ(fixture.terminal.RowText(2),
              "Device I/O error in module KELVANE  at address 1A2B:00C4");
    EXPECT_EQ(fixture.terminal.RowText(4), "Hit any key to return to system");
    EXPECT_EQ(fixture.keyboard.KeysLeft(), 0u);
  }
}

TEST(ProcessLayerRun, ATerminationDuringThePromptEndsAtOnceWithItsStatus) {
  ProcessFixture fixture;
  // The signal arrives while the prompt waits for its key. Its status, 128 plus SIGHUP, replaces
  // the 53 of the error stop, and the terminal is still released.
  fixture.keyboard.OnWait([] { throw TerminationRequested{SIGHUP}; });
  EXPECT_EQ(fixture.Run([] { RaiseError(errors::kFileNotFound); }), 128 + SIGHUP);
  EXPECT_TRUE(fixture.terminal.Released());
}

TEST(ProcessLayerRun, OutputThatCannotBeDeliveredFailsEvenACleanEnd) {
  struct sigaction ignore {};
  // Ignoring SIGPIPE turns a write to the broken pipe into an error the stream can report; by
  // default the signal would end the test program.
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  sigaction(SIGPIPE, &ignore, &saved);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // With the read end closed nothing written to the other end can be delivered.
  close(ends[0]);
  {
    // The inner block ends the stream and the fixture before the descriptor under them is closed
    // and the signal's old handling comes back.
    FdOutputStream output(ends[1]);
    ProcessFixture fixture(false, false, &output);
    // The control program returns 0, so the status can come only from the output that failed.
    EXPECT_EQ(fixture.Run([&] { fixture.screen.PrintText("Kelvane"); }), errors::kDeviceIoError);
    EXPECT_TRUE(fixture.terminal.Released());
  }
  close(ends[1]);
  sigaction(SIGPIPE, &saved, nullptr);
}

TEST(ProcessLayerRun, TheCloseDownTakesTheKeyboardWatcherOutBeforeTheTerminalGoes) {
  RecordingTerminal terminal;
  StringOutputStream output;
  TextScreen screen(terminal, output, true);
  ScriptedKeyboard keys;
  RecordingPrinter printer;
  std::vector<bool> releasedAtSwitch;
  // Records at each switch of the watcher whether the terminal was already released. The second
  // false is the point: the watcher went out while the terminal was still held.
  HotKeys hotKeys(&keys, keys, printer,
                  {[&](bool) { releasedAtSwitch.push_back(terminal.Released()); }, nullptr});
  ProcessState state;
  StepPoll steps(&hotKeys);
  ProcessLayer layer(state, screen, terminal, hotKeys.ProcessKeys(), output, steps, &hotKeys,
                     [] {});
  layer.Run([&] {
    screen.StartScreen();
    hotKeys.InstallKeyboardWatcher();
    return 0;
  });
  EXPECT_EQ(releasedAtSwitch, (std::vector<bool>{false, false}))
      << "in at the start, out at the end";
  EXPECT_TRUE(terminal.Released());
}

}  // namespace
}  // namespace kelvane
