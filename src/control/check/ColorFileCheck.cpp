#include "control/Board.h"
#include "control/BoardColors.h"
#include "control/BoardReading.h"
#include "control/check/FileChecks.h"

namespace kelvane {
namespace {

// A colour the screen takes as it stands, but not as a save from the colour
// editor would write it: the save refuses the whole set.
void CheckSavedForms(BoardCheckContext& check) {
  const ColorSet& colors = check.state.liveColors;
  for (std::size_t field = 0; field < kColorFields.size(); ++field) {
    const float value = colors.*kColorFields[field].value;
    if (ColorFaultOf(field, value)) continue;
    for (ValueProblem& problem : ColorValueProblems(field, value)) {
      AddProblem(check, check.colors, check.colors.LineOfField(field), std::move(problem));
    }
  }
}

// The colours are set as a run sets them: the screen colours at ApplyColors,
// then the prompt's and the input's at the prompt.
void CheckScreenTakes(BoardCheckContext& check) {
  const ColorSet& colors = check.state.liveColors;
  if (const auto fault = ScreenColorsFault(colors)) {
    AddProblem(check, check.colors, check.colors.LineOfField(fault->field),
               ColorStopProblem(fault->field, fault->key));
  }
  for (std::size_t field : {kPromptColor, kInputColor}) {
    if (const auto key = ColorFaultOf(field, colors.*kColorFields[field].value)) {
      AddProblem(check, check.colors, check.colors.LineOfField(field),
                 ColorStopProblem(field, *key));
    }
  }
}

// The fields' texts, for what a run reads as a number without a word: abc
// reads as 0.
void CheckNumberTexts(BoardCheckContext& check) {
  const BoardFileReading& file = check.colors;
  const std::vector<std::string> texts = ColorFieldTexts(check.files, file.FieldsRead());
  for (std::size_t field = 0; field < texts.size(); ++field) {
    if (auto problem = ColorTextProblem(field, texts[field], check.host)) {
      AddProblem(check, file, file.LineOfField(field), std::move(*problem));
    }
  }
}

}  // namespace

std::vector<std::string> ColorFieldTexts(FileChannels& files, std::size_t count) {
  std::vector<std::string> texts;
  try {
    files.OpenFile("I", kBoardReadChannel, kColorFile);
    for (std::size_t field = 0; field < count; ++field) {
      std::string text;
      files.SelectInput(kBoardReadChannel);
      files.ReadNumberFieldText(text);
      files.EndInput();
      texts.push_back(std::move(text));
    }
  } catch (const KelvaneError&) {
    // Changed since the run's reading: the texts read up to there.
  }
  files.CloseChannels({kBoardReadChannel});
  return texts;
}

void CheckColorFile(BoardCheckContext& check) {
  BoardFileReading& file = check.colors;
  ReadAsARun(check, file, RunStage::kColorReading, [&](FileChannels& channels, StepCounter& steps) {
    ReadLiveColors(channels, check.state.liveColors, steps);
  });
  check.text += file.Name() + ": the colours, as the screen takes them\n";
  if (!file.Opened()) check.text += "  (not read)\n";
  for (std::size_t index = 0; index < file.FieldsRead(); ++index) {
    check.text += "  line " + std::to_string(file.LineOfField(index)) + ", " +
                  std::string(kColorFields[index].name) + ": " +
                  ColorDescription(index, check.state.liveColors.*kColorFields[index].value) +
                  "\n";
  }
  if (file.FieldsRead() > 0) CheckNumberTexts(check);
  if (file.Failure()) {
    AddReadFailure(check, file, RunStage::kColorReading,
                   "the file ends after " + std::to_string(file.FieldsRead()) + " of its " +
                       std::to_string(kColorFields.size()) + " colours");
  } else {
    CheckScreenTakes(check);
    CheckSavedForms(check);
  }
  CheckLineEnds(check, file);
  CheckSameNames(check, file, std::string(kSavedColorFile));
}

}  // namespace kelvane
