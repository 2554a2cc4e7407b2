#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "control/ProgramState.h"

namespace kelvane {

// What the files of a board mean, said once: the run acts on it and the board
// check reports it, so the two cannot tell different stories.

// The four files, as the program spells them.
inline constexpr std::string_view kUtilityListFile = "extfiles.cnf";
inline constexpr std::string_view kSettingsFile = "kelvane.cnf";
inline constexpr std::string_view kColorFile = "COLORS.CHG";
// The name a colour save writes under when no colour file exists.
inline constexpr std::string_view kSavedColorFile = "colors.chg";
inline constexpr std::string_view kTitleFile = "UTILS.CNF";
// The files that hold the command lines a run starts: a run as root takes
// them only from root (datafiles/BoardFileTrust.h).
inline constexpr std::string_view kCommandFiles[] = {kUtilityListFile, kSettingsFile};

// Every reading of a board file at the start and at the prompt is on this
// channel; the colour editor reads and writes the colour file on kEditorChannel.
inline constexpr int kBoardReadChannel = 1;
inline constexpr int kEditorChannel = 2;

// kelvane.cnf: one setting a line, in the file's order.
struct SettingLine {
  std::string_view label;
  std::string SystemSettings::*value;
  bool used;
};
inline constexpr std::array<SettingLine, 7> kSettingLines{{
    {"the colour switch", &SystemSettings::colorSwitch, true},
    {"setting 2", &SystemSettings::line2, false},
    {"setting 3", &SystemSettings::line3, false},
    {"the BBS argument", &SystemSettings::bbsArgument, true},
    {"setting 5", &SystemSettings::line5, false},
    {"the after-BBS command", &SystemSettings::afterBbsCommand, true},
    {"the editor command", &SystemSettings::editorCommand, true},
}};

// The settings the prompt's commands take their command lines from
// (PromptCommands.h), as indices of kSettingLines.
inline constexpr std::size_t kBbsArgumentSetting = 3;
inline constexpr std::size_t kAfterBbsSetting = 5;
inline constexpr std::size_t kEditorSetting = 6;

// How the start goes on from the colour switch, the first setting.
enum class StartBranch {
  kMainScreen,   // YES
  kEditorFirst,  // NO: the editor command, then the main screen
  kRefused,      // anything else: the refusal lines, and the run ends
};
StartBranch StartBranchOf(const SystemSettings& settings);

// What a refused start prints, and the status it ends with.
inline constexpr std::array<std::string_view, 2> kRefusalLines{
    "Line 1 (Color config) is unrecognizable!", "Please do-over!"};
inline constexpr int kRefusedStatus = 1;

// The prompt line: the time, ":", the date, ":", then the title, joined as
// texts, so error 5 when the whole passes the 32,767 bytes of a text. The
// mark that ends the prompt is printed after it.
std::string PromptLine(std::string_view time, std::string_view date, std::string_view title);
// The same in the title's own string, which becomes the prompt line; on error 5
// it stays the title.
void PutClockBeforeTitle(std::string& title, std::string_view time, std::string_view date);
inline constexpr std::string_view kPromptMark = ">";

}  // namespace kelvane
