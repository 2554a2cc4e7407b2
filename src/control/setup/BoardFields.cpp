/*
 * Builds, on first use, the one list of values that the setup edits, and finds a value in it by
 * key. MakeFields joins four groups in a fixed order and takes the settings and colours from the
 * control tables. What a setting does and how it is checked are both worked out from the prompt's
 * command table, so a change there shows in both. Callers hold a field by its index, and the board
 * pages add offsets to a group's first index, so the order of the groups and within them must be
 * kept.
 */
#include "control/setup/BoardFields.h"

#include "control/Board.h"
#include "control/BoardColors.h"
#include "control/ProgramState.h"
#include "control/PromptCommands.h"
#include "control/check/ValueChecks.h"

namespace kelvane {
namespace {

// A command line of a prompt command as the description of one setting says
// it: the setting itself is "this", another one its label.
std::string LineSaid(const CommandLineRow& row, std::size_t setting) {
  if (!row.setting) return InQuotes(row.text);
  const std::string value =
      *row.setting == setting ? "this" : std::string(kSettingLines[*row.setting].label);
  // A line that is the setting alone, with no text before it, is run as it stands: "this", or the
  // other setting's label.
  if (row.text.empty()) return value;
  return InQuotes(row.text) + " followed by " + value;
}

bool TakesSetting(const PromptCommand& command, std::size_t setting) {
  for (const CommandLineRow& row : command.lines) {
    // A line without a setting holds an empty optional, which equals no index, so it needs no test
    // of its own.
    if (row.setting == setting) return true;
  }
  return false;
}

// What a setting does in a run: from the prompt's command table, which
// commands run it and how ("B runs "go " followed by this, then ...").
std::string SettingDescription(std::size_t setting) {
  if (setting == 0) {
    return "YES: the start goes straight to the prompt; NO: the start runs the editor command "
           "first, then shows the prompt; anything else ends the start";
  }
  // Answered before the command table is searched, which would leave the text empty for a setting
  // that no command takes.
  if (!kSettingLines[setting].used) return "not used by Kelvane; kept as it is for the BBS";
  std::string said;
  for (const PromptCommand& command : kPromptCommands) {
    if (!TakesSetting(command, setting)) continue;
    std::string lines;
    for (const CommandLineRow& row : command.lines) {
      lines += (lines.empty() ? "" : ", then ") + LineSaid(row, setting);
    }
    // Commands are parted by "; " and the lines within one by ", then ", so a setting that several
    // commands run gets one clause for each.
    said += (said.empty() ? "" : "; ") + std::string(command.reply.text) + " runs " + lines;
    if (command.entry == kEntryAfterNo) said += ", and so does the start after NO";
  }
  return said;
}

// What a setting holds, which decides how it is checked: a command line when a
// command runs it as it stands, the BBS argument when one runs it after a text
// of its own.
FieldKind SettingKind(std::size_t setting) {
  if (setting == 0) return FieldKind::kColorSwitch;
  if (!kSettingLines[setting].used) return FieldKind::kKeptText;
  for (const PromptCommand& command : kPromptCommands) {
    for (const CommandLineRow& row : command.lines) {
      // One line with text before the setting is enough to make it an argument, even if another
      // command runs the setting as it stands.
      if (row.setting == setting && !row.text.empty()) return FieldKind::kBbsArgument;
    }
  }
  return FieldKind::kCommandLine;
}

std::string ColorDescription(const ColorField& field) {
  // The colour is told by its address, so field must be an element of kColorFields itself; for a
  // copy the subtraction would be meaningless.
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
    // Keys and labels count from 1, the place in the file from 0: "utility.3" has index 2.
    fields.push_back({"utility." + std::to_string(number), "utility " + std::to_string(number),
                      "E lists this as " + std::to_string(number) + ": and runs it when " +
                          std::to_string(number) + " is chosen",
                      BoardFile::kUtilityList, static_cast<std::size_t>(number - 1),
                      FieldKind::kCommandLine});
  }
  for (std::size_t line = 0; line < kSettingLines.size(); ++line) {
    fields.push_back({"setting." + std::to_string(line + 1), std::string(kSettingLines[line].label),
                      SettingDescription(line), BoardFile::kSettings, line, SettingKind(line)});
  }
  for (std::size_t index = 0; index < kColorFields.size(); ++index) {
    // A reference, not a copy: ColorDescription works out the position from the element's address.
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
    // The title leaves the switch for the return below it, so the function returns a name on every
    // path.
    case BoardFile::kTitle:
      break;
  }
  return kTitleFile;
}

const std::vector<BoardField>& BoardFields() {
  // Built at the first call and never changed after, so references to its fields stay good until
  // the program ends.
  static const std::vector<BoardField> fields = MakeFields();
  return fields;
}

std::optional<std::size_t> FindBoardField(std::string_view key) {
  const std::vector<BoardField>& fields = BoardFields();
  for (std::size_t index = 0; index < fields.size(); ++index) {
    // The key must match exactly, letter case included; "utility.03" finds nothing.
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
