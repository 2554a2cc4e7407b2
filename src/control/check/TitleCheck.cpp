/*
 * Reads the title as a run does, into the state's promptLine, and reports its line and the prompt
 * it gives. The prompt's length is judged only after a reading without failure. Line ends, same
 * names and comma cuts are checked in either case.
 */
#include "common/KelvaneError.h"
#include "common/TextValue.h"
#include "control/Board.h"
#include "control/BoardReading.h"
#include "control/check/FileChecks.h"

namespace kelvane {
namespace {

// The time and the date as the clock gives them, always of these widths.
constexpr std::string_view kTimeShape = "hh:mm:ss";
constexpr std::string_view kDateShape = "mm-dd-yyyy";

// The prompt line is made as a run makes it.
void CheckPromptLine(BoardCheckContext& check) {
  if (auto problem = TitleProblem(check.state.promptLine)) {
    AddProblem(check, check.title, check.title.LineOfField(0), std::move(*problem));
  }
}

}  // namespace

void CheckTitle(BoardCheckContext& check) {
  BoardFileReading& file = check.title;
  std::string& title = check.state.promptLine;
  ReadAsARun(check, file, RunStage::kTitle, [&](FileChannels& channels, StepCounter& steps) {
    ReadTitle(channels, title, steps);
  });
  check.text += file.Name() + ": the title\n";
  if (!file.Opened()) {
    check.text += "  (not read)\n";
  } else if (!file.Failure()) {
    // PromptLine gets an empty title and the real one follows in its shown form. That also keeps a
    // title too long for a prompt from throwing here; CheckPromptLine turns it into a problem.
    check.text += "  line " + std::to_string(file.LineOfField(0)) + ": " + check.host.shown(title) +
                  " (the prompt: " + PromptLine(kTimeShape, kDateShape, "") +
                  check.host.shown(title) + std::string(kPromptMark) + ")\n";
    CheckPromptLine(check);
  }
  if (file.Failure()) AddReadFailure(check, file, RunStage::kTitle, "the file holds no title");
  CheckLineEnds(check, file);
  CheckSameNames(check, file);
  CheckCommaCuts(check, file, {"the title"});
}

}  // namespace kelvane
