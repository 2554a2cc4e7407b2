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

// The order in which a run meets the parts of its start, then its commands:
// problems are told in this order, and the first stop a run meets is the one
// the summary names.
enum class RunStage {
  kBeforeStart,  // who may have written the board: a run as root refuses to start
  kUtilityList,
  kSettings,
  kEditorAtStart,       // after NO: the editor command's own line
  kInterpreterAtStart,  // after NO: the interpreter that runs it
  kColorReading,
  kScreenColorsTaken,
  kTitle,
  kPromptLine,
  kPromptColors,
  kCommands,  // whichever command is run first meets the interpreter first
};

// One problem the board check found.
struct BoardProblem {
  // A board file's name; empty for a problem of no file (the program's).
  std::string file;
  // From 1; 0 for a problem of the whole file, or of no file.
  int line = 0;
  std::string what;
  Effect effect = Effect::kGoesOn;
  RunStage stage = RunStage::kCommands;
  // How the run ends there: its error number and message, or the refusal.
  std::string stop;
  int exitStatus = 0;
};

// An error as a run reports it: its number and message.
std::string ErrorStop(MessageKey key);

// Puts the problems in the order a run meets them: by stage, within a stage
// the program's own first, then file by file in the order a run reads them,
// each from its top.
void InRunOrder(std::vector<BoardProblem>& problems);

// The problems part of the report: "Problems:", then one line per problem,
// FILE:LINE: message (FILE: message for the whole file) and how a run takes
// it, in the order of problems.
std::string ProblemLines(const std::vector<BoardProblem>& problems);

// The report's last line: the first stop of problems, or that there is none.
// The check's exit status goes to exitStatus: 1 when a run would stop, else 0.
std::string RunSummary(const std::vector<BoardProblem>& problems, int& exitStatus);

}  // namespace kelvane
