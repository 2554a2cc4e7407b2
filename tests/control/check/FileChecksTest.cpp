/*
 * Tests the helpers that the checks of single files share: reading a file as a run does,
 * explaining why a reading stopped, warning of odd line ends and quoting text from the
 * environment. A reading such as check.colors or check.title is run with a callback that does the
 * actual reading, and it keeps the outcome. AddReadFailure and CheckLineEnds work from that
 * outcome, so the reading has to be run before they are called.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/BoardReading.h"
#include "support/BoardCheckFixture.h"

namespace kelvane::testing {
namespace {

// A FIFO in a board file's place holds a run at its opening until something
// writes to it: the check says so and does not open it itself.
TEST(ReadAsARun, DoesNotOpenAFifoAndSaysARunMayWaitThere) {
  BoardCheckFixture f;
  f.board.RemoveFile("UTILS.CNF");
  // mkfifo fails if the name is taken, so the regular file is removed first. The assertion ends
  // the test here on failure, as the rest would then be about a missing file.
  ASSERT_EQ(mkfifo((f.board.Path() / "UTILS.CNF").c_str(), 0600), 0);
  // Set only by the callback, so it shows whether ReadAsARun went on to read.
  bool read = false;
  ReadAsARun(f.check, f.check.title, RunStage::kTitle,
             [&](FileChannels&, StepCounter&) { read = true; });
  EXPECT_FALSE(read);
  EXPECT_FALSE(f.check.title.Opened());
  EXPECT_EQ(f.ProblemLines(),
            (std::vector<std::string>{
                "UTILS.CNF: the file is a FIFO, not a regular file: a run reads what a writer "
                "sends through it (with none, an empty file) and waits while the writer sends "
                "nothing; a run may wait or read here without end"}));
}

// What a reading that stopped means, by where it stopped and with what error.
TEST(AddReadFailure, SaysWhyTheReadingStoppedWithTheRunsError) {
  const struct {
    std::string name;
    std::function<void(const BoardFixture&)> make;
    std::string problem;
  } cases[] = {
      {"missing", [](const BoardFixture& board) { board.RemoveFile("COLORS.CHG"); },
       "COLORS.CHG: the file is missing; a run stops here: error 53 \"File not found\""},
      {"a directory",
       [](const BoardFixture& board) {
         // The directory can only be made once the regular file has given up its name.
         board.RemoveFile("COLORS.CHG");
         std::filesystem::create_directory(board.Path() / "COLORS.CHG");
       },
       "COLORS.CHG: the file cannot be read; a run stops here: error 75 \"Path/File access "
       "error\""},
      {"short", [](const BoardFixture& board) { board.WriteFile("COLORS.CHG", " 1 \r\n 2 \r\n"); },
       "COLORS.CHG:2: too few; a run stops here: error 62 \"Input past end of file\""},
      {"a number too large",
       [](const BoardFixture& board) { board.WriteFile("COLORS.CHG", " 1 \r\n 1E99 \r\n"); },
       "COLORS.CHG:2: the number here is too large; a run stops here: error 6 \"Overflow\""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    BoardCheckFixture f;
    test.make(f.board);
    f.check.colors.Run(f.files, [&](FileChannels& channels, StepCounter& steps) {
      ReadLiveColors(channels, f.check.state.liveColors, steps);
    });
    // The failure is kept in the reading and not thrown to the caller; AddReadFailure needs one to
    // describe.
    ASSERT_TRUE(f.check.colors.Failure());
    AddReadFailure(f.check, f.check.colors, RunStage::kColorReading, "too few");
    EXPECT_EQ(f.ProblemLines(), std::vector<std::string>{test.problem});
  }
}

TEST(CheckLineEnds, WarnsOfLinesARunDoesNotEndAsTheSysopMeant) {
  const struct {
    std::string name;
    std::string utils;
    std::vector<std::string> problems;
  } cases[] = {
      {"CR LF", "Night Owl\r\nmore\r\n", {}},
      {"LF alone",
       "Night\r\nOwl\nmore\n",
       {"UTILS.CNF:2: warning: this line ends with LF alone, not CR LF (2 lines do); a run does "
        "not end a line there and reads on into the next one"}},
      {"CR CR LF",
       "Night Owl\r\r\nmore\r\n",
       {"UTILS.CNF:1: warning: this line ends with CR CR LF, not CR LF; a run reads an empty "
        "line after it, and every line below moves down one (a CR LF was added to a line that "
        "had one: see kelvane(5))"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    BoardFiles files;
    files.utils = test.utils;
    BoardCheckFixture f(files);
    f.check.title.Run(f.files, [&](FileChannels& channels, StepCounter& steps) {
      ReadTitle(channels, f.check.state.promptLine, steps);
    });
    CheckLineEnds(f.check, f.check.title);
    EXPECT_EQ(f.ProblemLines(), test.problems);
  }
}

// Text from the environment goes into the report as it is only where every
// byte stands for itself; an escape could act on the terminal the report is
// read on.
TEST(FromOutside, ShowsTextFromTheEnvironmentInAFormThatCannotActOnTheTerminal) {
  BoardCheckFixture f;
  EXPECT_EQ(FromOutside(f.host, "/bin/sh", false), "/bin/sh");
  EXPECT_EQ(FromOutside(f.host, "/bin/sh", true), "\"/bin/sh\"");
  // ESC, "]0;", a text and BEL form the sequence that sets a terminal's window title. The \x1b
  // escape ends at "]", which is no hex digit.
  const std::string escaped = FromOutside(f.host, "/bin/\x1b]0;x\asht", true);
  EXPECT_EQ(escaped.find('\x1b'), std::string::npos) << escaped;
  EXPECT_EQ(escaped.find('\a'), std::string::npos) << escaped;
}

}  // namespace
}  // namespace kelvane::testing
