#include "control/check/BoardProblems.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "common/MessageTable.h"
#include "control/Board.h"

namespace kelvane {

std::string ErrorStop(MessageKey key) {
  return "error " + std::to_string(key) + " \"" + MessageText(key) + "\"";
}

std::string ProblemLines(std::vector<BoardProblem>& problems) {
  // File by file in the order a run reads them, each from its top.
  static constexpr std::string_view kFileOrder[] = {kUtilityListFile, kSettingsFile, kColorFile,
                                                    kTitleFile};
  const auto rank = [](const BoardProblem& problem) {
    const auto* file = std::find(std::begin(kFileOrder), std::end(kFileOrder), problem.file);
    return std::pair{file - std::begin(kFileOrder), problem.line};
  };
  std::stable_sort(problems.begin(), problems.end(),
                   [&](const BoardProblem& a, const BoardProblem& b) { return rank(a) < rank(b); });
  std::string text;
  text += "Problems:\n";
  if (problems.empty()) text += "  none\n";
  for (const BoardProblem& problem : problems) {
    // A problem of no file is the program's own, as a command line tool says it.
    text += problem.file;
    if (problem.line > 0) {
      text += ':';
      text += std::to_string(problem.line);
    }
    text += ": ";
    switch (problem.effect) {
      case Effect::kGoesOn:
        text += "warning: " + problem.what + "\n";
        break;
      case Effect::kStopsAtStart:
        text += problem.what + "; a run stops here: " + problem.stop + "\n";
        break;
      case Effect::kStopsAtCommand:
        text += problem.what + "; a run stops when it runs " +
                (problem.line > 0 ? "it: " : "a command: ") + problem.stop + "\n";
        break;
      case Effect::kNeverEnds:
        text += problem.what + "; a run may wait or read here without end\n";
        break;
    }
  }
  return text;
}

std::string RunSummary(const std::vector<BoardProblem>& problems, int& exitStatus) {
  const BoardProblem* first = nullptr;
  for (const BoardProblem& problem : problems) {
    if (problem.effect != Effect::kStopsAtStart && problem.effect != Effect::kNeverEnds) continue;
    if (first == nullptr || problem.stage < first->stage) first = &problem;
  }
  if (first == nullptr) {
    const auto command = std::find_if(problems.begin(), problems.end(), [](const BoardProblem& p) {
      return p.effect == Effect::kStopsAtCommand;
    });
    if (command != problems.end()) first = &*command;
  }
  if (first == nullptr) {
    exitStatus = 0;
    return "A run starts without a stop.\n";
  }
  exitStatus = 1;
  if (first->line == 0) {
    return std::string(first->effect == Effect::kStopsAtCommand ? "A run starts, and stops"
                                                                : "A run stops") +
           " at its first command (exit status " + std::to_string(first->exitStatus) + ").\n";
  }
  const std::string where = first->file + ":" + std::to_string(first->line);
  if (first->effect == Effect::kNeverEnds) return "A run may get no further than " + where + ".\n";
  if (first->effect == Effect::kStopsAtCommand) {
    return "A run starts, and stops when it runs the command of " + where + " (exit status " +
           std::to_string(first->exitStatus) + ").\n";
  }
  return "A run stops at " + where + " (exit status " + std::to_string(first->exitStatus) + ").\n";
}

}  // namespace kelvane
