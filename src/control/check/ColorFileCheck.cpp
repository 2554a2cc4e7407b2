#include <array>
#include <charconv>
#include <optional>

#include "control/Board.h"
#include "control/BoardColors.h"
#include "control/BoardReading.h"
#include "control/check/FileChecks.h"
#include "datafiles/NumberFields.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

constexpr std::string_view kColorNames[] = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

std::string ColorName(int colour) {
  return std::string(kColorNames[static_cast<std::size_t>(colour % 16)]);
}

std::string RangeText(std::size_t field) {
  return "0 to " + std::to_string(kColorFields[field].range.highest);
}

// A colour as the screen takes it: rounded, then judged by its range.
// A colour number as the file gives it: its number text, or, where that text
// would read back as another number (31.499998 is written as 31.5), the
// shortest digits that give the number itself.
std::string NumberShown(float value) {
  std::string shown = FormatNumber(value);
  shown.erase(0, shown.find_first_not_of(' '));
  bool readsBack = false;
  try {
    readsBack = NumberAsReadBack(value) == value;
  } catch (const KelvaneError&) {
    // Its text reads back as no number at all: shown by its digits.
  }
  if (readsBack) return shown;
  std::array<char, 32> digits{};
  const std::to_chars_result end =
      std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return std::string(digits.data(), end.ptr);
}

std::string ColorText(std::size_t field, float value) {
  std::string shown = NumberShown(value);
  if (ColorFaultOf(field, value) == errors::kOverflow) return shown + ", too large for a colour";
  const std::int16_t colour = RoundToInteger(value);
  if (std::to_string(colour) != shown) shown += ", taken as " + std::to_string(colour);
  if (ColorFaultOf(field, value)) return shown + ", not a colour the screen takes";
  if (field == kBorderColor)
    return shown + ", " + ColorName(colour) + " (a terminal has no border)";
  if (field == kBackgroundColor && colour >= 8) {
    return shown + ", " + ColorName(colour) + ", shown as " + ColorName(colour - 8);
  }
  if (colour >= 16) return shown + ", " + ColorName(colour) + ", blinking";
  return shown + ", " + ColorName(colour);
}

void AddColorStop(BoardCheckContext& check, std::size_t field, RunStage stage, MessageKey key) {
  const std::string what =
      key == errors::kOverflow
          ? " is too large a number for a colour, at every start"
          : " is outside the " + RangeText(field) + " that the screen takes, at every start";
  AddProblem(check, check.colors, check.colors.LineOfField(field),
             std::string(kColorFields[field].label) + what, Effect::kStopsAtStart, stage,
             ErrorStop(key), key);
}

// A colour the screen takes as it stands, but not as a save from the colour
// editor would write it: the save refuses the whole set.
void CheckSavedForms(BoardCheckContext& check) {
  const ColorSet& colors = check.state.liveColors;
  for (std::size_t field = 0; field < kColorFields.size(); ++field) {
    const float value = colors.*kColorFields[field].value;
    if (ColorFaultOf(field, value) || !SavedColorFaultOf(field, value)) continue;
    std::string written = FormatNumber(value);
    written.erase(0, written.find_first_not_of(' '));
    AddWarning(check, check.colors, check.colors.LineOfField(field),
               std::string(kColorFields[field].label) + " would be saved as " + written +
                   ", which reads back outside the " + RangeText(field) +
                   " that the screen takes; the colour editor refuses to save while it stands");
  }
}

// The colours are set as a run sets them: the screen colours at ApplyColors,
// then the prompt's and the input's at the prompt.
void CheckScreenTakes(BoardCheckContext& check) {
  const ColorSet& colors = check.state.liveColors;
  if (const auto fault = ScreenColorsFault(colors)) {
    AddColorStop(check, fault->field, RunStage::kScreenColorsTaken, fault->key);
  }
  for (std::size_t field : {kPromptColor, kInputColor}) {
    if (const auto key = ColorFaultOf(field, colors.*kColorFields[field].value)) {
      AddColorStop(check, field, RunStage::kPromptColors, *key);
    }
  }
}

}  // namespace

void CheckColorFile(BoardCheckContext& check) {
  BoardFileReading& file = check.colors;
  ReadAsARun(check, file, RunStage::kColorReading,
             [&](FileChannels& channels, const ReadingWatch& watch) {
               ReadLiveColors(channels, check.state.liveColors, watch);
             });
  check.text += file.Name() + ": the colours, as the screen takes them\n";
  if (!file.Opened()) check.text += "  (not read)\n";
  for (std::size_t index = 0; index < file.FieldsRead(); ++index) {
    check.text += "  line " + std::to_string(file.LineOfField(index)) + ", " +
                  std::string(kColorFields[index].name) + ": " +
                  ColorText(index, check.state.liveColors.*kColorFields[index].value) + "\n";
  }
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
