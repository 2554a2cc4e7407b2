#pragma once

#include <string>
#include <vector>

#include "common/KelvaneError.h"

namespace kelvane {

// How a run takes a problem of its board.
enum class Effect {
  kGoesOn,          // a warning: the run goes on
  kStopsAtStart,    // the run ends before its first prompt
  kStopsAtCommand,  // the run ends when it runs the command
  kNeverEnds,       // the run waits there, or reads on, until it is stopped from outside
};

// The order in which a run meets the parts of its start, so that the first
// stop a run meets is the one the summary names.
enum class RunStage {
  kUtilityList,
  kSettings,
  kEditorAtStart,
  kColorReading,
  kScreenColorsTaken,
  kTitle,
  kPromptColors,
  kCommands,
};

// One problem the board check found.
struct BoardProblem {
  // A board file's name, or the program's for a problem of no file.
  std::string file;
  // From 1; 0 for a problem of no file.
  int line = 1;
  std::string what;
  Effect effect = Effect::kGoesOn;
  RunStage stage = RunStage::kCommands;
  // How the run ends there: its error number and message, or the refusal.
  std::string stop;
  int exitStatus = 0;
};

// An error as a run reports it: its number and message.
std::string ErrorStop(MessageKey key);

// The problems part of the report: "Problems:", then one line per problem,
// FILE:LINE: message and how a run takes it, file by file in the order a run
// reads them and each from its top (problems is put in that order).
std::string ProblemLines(std::vector<BoardProblem>& problems);

// The report's last line: where a run first stops, or that it does not. The
// check's exit status goes to exitStatus: 1 when a run would stop, else 0.
std::string RunSummary(const std::vector<BoardProblem>& problems, int& exitStatus);

}  // namespace kelvane
