/*
 * Turns the list of problems into an order, a text and a verdict. InRunOrder must come before
 * RunSummary, which takes the first stopping problem in the list for the one a run meets. The
 * check's own exit status is then 1, whatever status the run itself would end with; that one
 * appears only in the sentence.
 */
#include "control/check/BoardProblems.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <tuple>

#include "common/MessageTable.h"
#include "control/Board.h"
#include "control/check/ValueChecks.h"

namespace kelvane {
namespace {

// A problem of no file is the program's own, as a command line tool says it.
constexpr std::string_view kProgramName = "kelvane";

std::string Where(const BoardProblem& problem) {
  if (problem.file.empty()) return std::string(kProgramName);
  if (problem.line == 0) return problem.file;
  return problem.file + ":" + std::to_string(problem.line);
}

// A run that never ends counts as a stop too, so a FIFO among the board files gives the check exit
// status 1.
bool Stops(const BoardProblem& problem) { return problem.effect != Effect::kGoesOn; }

}  // namespace

std::string ErrorStop(MessageKey key) {
  return "error " + std::to_string(key) + " \"" + MessageText(key) + "\"";
}

void InRunOrder(std::vector<BoardProblem>& problems) {
  static constexpr std::string_view kFileOrder[] = {kUtilityListFile, kSettingsFile, kColorFile,
                                                    kTitleFile};
  const auto rank = [](const BoardProblem& problem) {
    // A problem of no file ranks 0, the utility list 1, the settings 2; a name that is not in
    // kFileOrder ranks 5, after the title.
    const auto file =
        problem.file.empty()
            ? 0
            : 1 + (std::find(std::begin(kFileOrder), std::end(kFileOrder), problem.file) -
                   std::begin(kFileOrder));
    return std::tuple{problem.stage, file, problem.line};
  };
  // Stable, so problems of the same stage, file and line stay in the order they were found.
  std::stable_sort(problems.begin(), problems.end(),
                   [&](const BoardProblem& a, const BoardProblem& b) { return rank(a) < rank(b); });
}

std::string ProblemLines(const std::vector<BoardProblem>& problems) {
  std::string text;
  text += "Problems:\n";
  if (problems.empty()) text += "  none\n";
  for (const BoardProblem& problem : problems) {
    text += Where(problem) + ": " +
            ProblemSentence({problem.what, problem.effect, problem.stage, problem.stop,
                             problem.exitStatus},
                            !problem.file.empty()) +
            "\n";
  }
  return text;
}

std::string RunSummary(const std::vector<BoardProblem>& problems, int& exitStatus) {
  const auto first = std::find_if(problems.begin(), problems.end(), Stops);
  if (first == problems.end()) {
    exitStatus = 0;
    return "A run starts without a stop.\n";
  }
  exitStatus = 1;
  const std::string status = " (exit status " + std::to_string(first->exitStatus) + ").\n";
  const bool atCommand = first->effect == Effect::kStopsAtCommand;
  if (first->stage == RunStage::kBeforeStart) {
    return "A run as root does not start" + status;
  }
  // There is no file to name here, as with the interpreter's problem from CheckInterpreter.
  if (first->file.empty()) {
    return std::string(atCommand ? "A run starts, and stops" : "A run stops") +
           " at its first command" + status;
  }
  // Such a run does not end by itself, so the sentence gives no exit status.
  if (first->effect == Effect::kNeverEnds) {
    return "A run may get no further than " + Where(*first) + ".\n";
  }
  if (atCommand)
    return "A run starts, and stops when it runs the command of " + Where(*first) + status;
  return "A run stops at " + Where(*first) + status;
}

}  // namespace kelvane
