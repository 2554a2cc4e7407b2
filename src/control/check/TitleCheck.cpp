#include "control/Board.h"
#include "control/BoardReading.h"
#include "control/check/FileChecks.h"

namespace kelvane {

void CheckTitle(BoardCheckContext& check) {
  BoardFileReading& file = check.title;
  std::string& title = check.state.promptLine;
  ReadAsARun(check, file, RunStage::kTitle, [&](FileChannels& channels, const ReadingWatch& watch) {
    ReadTitle(channels, title, watch);
  });
  check.text += file.Name() + ": the title\n";
  if (!file.Opened()) {
    check.text += "  (not read)\n";
  } else if (!file.Failure()) {
    check.text += "  line " + std::to_string(file.LineOfField(0)) + ": " + check.host.shown(title) +
                  " (the prompt: " + PromptLine("hh:mm:ss", "mm-dd-yyyy", check.host.shown(title)) +
                  std::string(kPromptMark) + ")\n";
  }
  if (file.Failure()) AddReadFailure(check, file, RunStage::kTitle, "the file holds no title");
  CheckLineEnds(check, file);
  CheckSameNames(check, file);
  CheckCommaCuts(check, file, {"the title"});
}

}  // namespace kelvane
