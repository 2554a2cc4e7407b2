#include "control/setup/BoardFields.h"

#include "control/Board.h"
#include "control/BoardColors.h"
#include "control/ProgramState.h"

namespace kelvane {
namespace {

// What each setting does in a run, by its line.
constexpr std::array<std::string_view, kSettingLines.size()> kSettingDescriptions{{
    "YES: the start goes straight to the prompt; NO: the start runs the editor command first, "
    "then shows the prompt",
    "not used by Kelvane; kept as it is for the BBS",
    "not used by Kelvane; kept as it is for the BBS",
    "B runs \"go \" followed by this, then the after-BBS command, then \"go kelvane\"",
    "not used by Kelvane; kept as it is for the BBS",
    "B runs this after the BBS's own command line has ended",
    "T runs this, and so does the start after NO",
}};

constexpr std::array<FieldKind, kSettingLines.size()> kSettingKinds{{
    FieldKind::kColorSwitch, FieldKind::kKeptText, FieldKind::kKeptText, FieldKind::kBbsArgument,
    FieldKind::kKeptText, FieldKind::kCommandLine, FieldKind::kCommandLine}};

std::string ColorDescription(const ColorField& field) {
  switch (&field - kColorFields.data()) {
    case kPromptColor:
      return "the colour of the prompt line";
    case kInputColor:
      return "the colour of what is typed at the prompt";
    case kTextColor:
      return "the colour of the help list, the colour editor and the utility menu";
    case kBorderColor:
      return "the border colour (a terminal has no border)";
    default:
      return "the screen's background colour";
  }
}

std::vector<BoardField> MakeFields() {
  std::vector<BoardField> fields;
  for (int number = 1; number <= UtilityCommands::kCount; ++number) {
    fields.push_back({"utility." + std::to_string(number), "utility " + std::to_string(number),
                      "E lists this as " + std::to_string(number) + ": and runs it when " +
                          std::to_string(number) + " is chosen",
                      BoardFile::kUtilityList, static_cast<std::size_t>(number - 1),
                      FieldKind::kCommandLine});
  }
  for (std::size_t line = 0; line < kSettingLines.size(); ++line) {
    fields.push_back({"setting." + std::to_string(line + 1), std::string(kSettingLines[line].label),
                      std::string(kSettingDescriptions[line]), BoardFile::kSettings, line,
                      kSettingKinds[line]});
  }
  for (std::size_t index = 0; index < kColorFields.size(); ++index) {
    const ColorField& colour = kColorFields[index];
    fields.push_back({"color." + std::string(colour.name), std::string(colour.label),
                      ColorDescription(colour), BoardFile::kColors, index, FieldKind::kColor});
  }
  fields.push_back({"title", "the title", "the prompt shows it after the time and the date",
                    BoardFile::kTitle, 0, FieldKind::kTitle});
  return fields;
}

}  // namespace

std::string_view BoardFileName(BoardFile file) {
  switch (file) {
    case BoardFile::kUtilityList:
      return kUtilityListFile;
    case BoardFile::kSettings:
      return kSettingsFile;
    case BoardFile::kColors:
      return kColorFile;
    case BoardFile::kTitle:
      break;
  }
  return kTitleFile;
}

const std::vector<BoardField>& BoardFields() {
  static const std::vector<BoardField> fields = MakeFields();
  return fields;
}

std::optional<std::size_t> FindBoardField(std::string_view key) {
  const std::vector<BoardField>& fields = BoardFields();
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (fields[index].key == key) return index;
  }
  return std::nullopt;
}

std::string BoardFieldKeys() {
  std::string keys;
  for (const BoardField& field : BoardFields()) keys += (keys.empty() ? "" : " ") + field.key;
  return keys;
}

}  // namespace kelvane
