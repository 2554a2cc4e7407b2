/*
 * Runs the checks on one shared context, the commands after the files they come from, and sorts
 * the problems before the summary picks the first stop.
 */
#include "control/check/BoardCheck.h"

#include "control/check/FileChecks.h"

namespace kelvane {

void RunBoardCheck(BoardCheckContext& check) {
  CheckWriters(check);
  CheckUtilityList(check);
  CheckSettings(check);
  CheckColorFile(check);
  CheckTitle(check);
  CheckCommands(check);
  InRunOrder(check.problems);
}

BoardCheckReport CheckBoard(FileChannels& files, const BoardCheckHost& host) {
  BoardCheckContext check(files, host);
  RunBoardCheck(check);
  BoardCheckReport report;
  report.text = check.text + ProblemLines(check.problems);
  // Also sets report.exitStatus, which is passed by reference.
  report.text += RunSummary(check.problems, report.exitStatus);
  return report;
}

}  // namespace kelvane
