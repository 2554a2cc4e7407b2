/*
 * Reads the title into the shared state, reports the prompt it gives, and tests whether a prompt
 * line with that title can be made at all. The length test runs only on a title that was read
 * without failure.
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
  const std::string& title = check.state.promptLine;
  // The result is dropped: only whether PromptLine throws counts. The shapes stand in for a real
  // clock because length alone matters, 8 bytes for the time and 10 for the date.
  try {
    PromptLine(kTimeShape, kDateShape, title);
  } catch (const KelvaneError& error) {
    AddProblem(check, check.title, check.title.LineOfField(0),
               "the title is " + std::to_string(title.size()) +
                   " bytes: with the time and the date before it, the prompt line passes the " +
                   std::to_string(kMaxTextLength) + " bytes of a text",
               Effect::kStopsAtStart, RunStage::kPromptLine, ErrorStop(error.Key()), error.Key());
  }
}

}  // namespace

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
    // PromptLine gets an empty title because this call is outside the try of CheckPromptLine; an
    // overlong title is appended afterwards and cannot make it throw.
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
