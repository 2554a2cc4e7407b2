/*
 * Compares the parts of a problem report with their exact text, from problems made by hand.
 * InRunOrder sorts a list in place, ProblemLines writes one line for each problem, and RunSummary
 * gives the closing sentence and the status of the check. ProblemLines does not sort and
 * RunSummary names the first stop in its list, so the sorting has to come first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/check/BoardProblems.h"

namespace kelvane {
namespace {

BoardProblem Problem(std::string file, int line, Effect effect, RunStage stage,
                     std::string what = "bad", int exitStatus = 0) {
  // The braces fill BoardProblem by position, so this has to follow the order of its members. The
  // fixed "the stop" shows where the stop's wording lands in a line, and that a warning leaves it
  // out.
  return {std::move(file), line, std::move(what), effect, stage, "the stop", exitStatus};
}

// A run meets the parts of its start in stages; within one, the program's own
// problems come first, then the files in the order a run reads them, each
// from its top; problems that tie keep the order they were found in.
TEST(InRunOrder, OrdersByStageThenFileThenLine) {
  // The stages come out as kUtilityList, kScreenColorsTaken, kTitle, kCommands, whatever the
  // effect. Within kCommands the empty file name, which marks the program's own problem, goes
  // first, then extfiles.cnf at 1 and 3, then the two at kelvane.cnf:7 as found.
  std::vector<BoardProblem> problems = {
      Problem("UTILS.CNF", 1, Effect::kGoesOn, RunStage::kTitle, "title"),
      Problem("kelvane.cnf", 7, Effect::kGoesOn, RunStage::kCommands, "editor"),
      Problem("extfiles.cnf", 3, Effect::kGoesOn, RunStage::kCommands, "utility 3"),
      Problem("", 0, Effect::kStopsAtCommand, RunStage::kCommands, "interpreter"),
      Problem("extfiles.cnf", 1, Effect::kGoesOn, RunStage::kCommands, "utility 1"),
      Problem("kelvane.cnf", 7, Effect::kGoesOn, RunStage::kCommands, "editor again"),
      Problem("COLORS.CHG", 4, Effect::kStopsAtStart, RunStage::kScreenColorsTaken, "border"),
      Problem("extfiles.cnf", 2, Effect::kGoesOn, RunStage::kUtilityList, "comma"),
  };
  InRunOrder(problems);
  std::vector<std::string> order;
  for (const BoardProblem& problem : problems) order.push_back(problem.what);
  EXPECT_EQ(order, (std::vector<std::string>{"comma", "border", "title", "interpreter", "utility 1",
                                             "utility 3", "editor", "editor again"}));
}

TEST(ProblemLines, SaysWhereEachProblemIsAndHowARunTakesIt) {
  const std::vector<BoardProblem> problems = {
      Problem("extfiles.cnf", 2, Effect::kGoesOn, RunStage::kUtilityList, "a comma"),
      Problem("kelvane.cnf", 0, Effect::kStopsAtStart, RunStage::kSettings, "missing"),
      Problem("kelvane.cnf", 7, Effect::kStopsAtCommand, RunStage::kCommands, "too long"),
      Problem("", 0, Effect::kStopsAtCommand, RunStage::kCommands, "no interpreter"),
      Problem("UTILS.CNF", 0, Effect::kNeverEnds, RunStage::kTitle, "a FIFO"),
  };
  EXPECT_EQ(ProblemLines(problems),
            "Problems:\n"
            "extfiles.cnf:2: warning: a comma\n"
            "kelvane.cnf: missing; a run stops here: the stop\n"
            "kelvane.cnf:7: too long; a run stops when it runs it: the stop\n"
            "kelvane: no interpreter; a run stops when it runs a command: the stop\n"
            "UTILS.CNF: a FIFO; a run may wait or read here without end\n");
  EXPECT_EQ(ProblemLines({}), "Problems:\n  none\n");
}

// The summary names the first stop of the problems (in run order), however many
// warnings come before it; the check's status is 1 for any stop.
TEST(RunSummary, NamesTheFirstStopARunMeets) {
  const BoardProblem warning = Problem("extfiles.cnf", 2, Effect::kGoesOn, RunStage::kUtilityList);
  // The status is the check's own, while the exit status in a sentence is the run's. In the third
  // case the stop with 5 is named and the later one with 62 is not. kNeverEnds also gives status
  // 1, but its sentence has no exit status.
  const struct {
    std::string name;
    std::vector<BoardProblem> problems;
    std::string summary;
    int status;
  } cases[] = {
      {"none", {}, "A run starts without a stop.\n", 0},
      {"a warning alone", {warning}, "A run starts without a stop.\n", 0},
      {"a stop at a file's line",
       {warning, Problem("COLORS.CHG", 4, Effect::kStopsAtStart, RunStage::kColorReading, "", 5),
        Problem("UTILS.CNF", 1, Effect::kStopsAtStart, RunStage::kTitle, "", 62)},
       "A run stops at COLORS.CHG:4 (exit status 5).\n",
       1},
      {"a stop at a command of a file",
       {warning, Problem("kelvane.cnf", 7, Effect::kStopsAtCommand, RunStage::kCommands, "", 5)},
       "A run starts, and stops when it runs the command of kelvane.cnf:7 (exit status 5).\n",
       1},
      {"the program's own stop at its first command",
       {Problem("", 0, Effect::kStopsAtCommand, RunStage::kCommands, "", 5)},
       "A run starts, and stops at its first command (exit status 5).\n",
       1},
      {"the program's own stop at the start",
       {Problem("", 0, Effect::kStopsAtStart, RunStage::kInterpreterAtStart, "", 5)},
       "A run stops at its first command (exit status 5).\n",
       1},
      {"a file a run cannot get past",
       {Problem("UTILS.CNF", 0, Effect::kNeverEnds, RunStage::kTitle)},
       "A run may get no further than UTILS.CNF.\n",
       1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // No case expects -1, so a RunSummary that leaves the status unset fails.
    int status = -1;
    EXPECT_EQ(RunSummary(test.problems, status), test.summary);
    EXPECT_EQ(status, test.status);
  }
}

TEST(ErrorStop, GivesTheErrorsNumberAndMessage) {
  EXPECT_EQ(ErrorStop(53), "error 53 \"File not found\"");
  EXPECT_EQ(ErrorStop(62), "error 62 \"Input past end of file\"");
}

}  // namespace
}  // namespace kelvane
