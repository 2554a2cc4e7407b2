/*
 * Reads the utility list as a run does, into the state's utilityCommands, and lists the menu from
 * there. A failed reading is added as a problem beside the list, and the checks of line ends, same
 * names and comma cuts follow in either case.
 */
#include "control/BoardReading.h"
#include "control/check/FileChecks.h"

namespace kelvane {

void CheckUtilityList(BoardCheckContext& check) {
  BoardFileReading& file = check.utilityList;
  ReadAsARun(check, file, RunStage::kUtilityList, [&](FileChannels& channels, StepCounter& steps) {
    ReadUtilityList(channels, check.state.utilityCommands, steps);
  });
  check.text += file.Name() + ": the utility menu, as E shows and runs it\n";
  if (!file.Opened()) {
    check.text += "  (not read)\n";
  } else {
    // Counts from 1, as the menu does, and shows each number up to kCount, however many the file
    // filled.
    for (int number = 1; number <= UtilityCommands::kCount; ++number) {
      check.text += "  " + std::to_string(number) + ":" +
                    check.host.shown(check.state.utilityCommands[number]) + "\n";
    }
  }
  if (file.Failure()) {
    AddReadFailure(check, file, RunStage::kUtilityList,
                   "only blanks follow the last line end: the end test finds more to read, "
                   "the read finds no utility");
  }
  CheckLineEnds(check, file);
  CheckSameNames(check, file);
  std::vector<std::string> labels;
  // A label for each slot, in file order: field 0 is "utility 1".
  for (int number = 1; number <= UtilityCommands::kCount; ++number) {
    labels.push_back("utility " + std::to_string(number));
  }
  CheckCommaCuts(check, file, labels);
}

}  // namespace kelvane
