#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/process/CommandRunner.h"
#include "control/Board.h"
#include "control/EntryPoint.h"
#include "control/ProgramState.h"
#include "control/ReplyTexts.h"

namespace kelvane {

// The commands of the command prompt, a row each, and the one place that says
// what a command is: the prompt compares the reply with the rows, the help
// lists them, the run takes a command's entry point from its row, and the
// board check reports the command lines they run.

// One command line a command runs: a fixed text, then the value of one of the
// settings when the line takes one, joined as texts.
struct CommandLineRow {
  std::string_view text;
  // An index of kSettingLines.
  std::optional<std::size_t> setting;
  // How the board check names the line; empty when the line is its setting
  // as it stands, which names it (kSettingLines' label).
  std::string_view label = {};
};

// B: "go " with the BBS argument, the after-BBS command, then "go kelvane".
inline constexpr CommandLineRow kBbsLines[] = {
    {"go ", kBbsArgumentSetting, "the BBS command"},
    {"", kAfterBbsSetting},
    {"go kelvane", std::nullopt},
};
// T, and the start after NO.
inline constexpr CommandLineRow kEditorLines[] = {{"", kEditorSetting}};
// S: the interpreter on its own.
inline constexpr CommandLineRow kShellLines[] = {{"", std::nullopt}};

using EntryFunction = EntryPoint (*)(ControlContext& context);

struct PromptCommand {
  // The reply that chooses it: its letter, with the other case beside it.
  ReplyTexts reply;
  // Whether each case is compared on a row of its own, its steps after each.
  bool casesApart = false;
  // Where the reply leads. A command without one runs where it is chosen: its
  // command lines, then a clear screen; the comparing goes on below its rows,
  // and after them the colours are read again.
  std::optional<EntryPoint> entry = {};
  // The steps of that entry point, when they are the command's own.
  EntryFunction run = nullptr;
  // What its line in the help says after the letter and "-"; empty for a
  // reply the help does not list.
  std::string_view help = {};
  // The board's command lines it runs, in order. The utility menu's lines are
  // the utility list's, chosen by number there.
  std::span<const CommandLineRow> lines = {};
};

// In the order the reply is compared with them, one step a row; the help lists
// them in the same order.
inline constexpr PromptCommand kPromptCommands[] = {
    {.reply = {""}, .entry = EntryPoint::kShowPrompt},
    {.reply = {"B", "b"},
     .entry = EntryPoint::kBbsCommand,
     .run = BbsCommand,
     .help = "Load the BBS up",
     .lines = kBbsLines},
    {.reply = {"E", "e"},
     .entry = EntryPoint::kUtilityMenu,
     .run = UtilityMenu,
     .help = "External programs"},
    {.reply = {"Q", "q"}, .entry = EntryPoint::kEnd, .help = "Quit to DOS"},
    {.reply = {"C", "c"},
     .entry = EntryPoint::kColorEditor,
     .run = ColorEditor,
     .help = "Color configuration"},
    {.reply = {"S", "s"}, .casesApart = true, .help = "Shell", .lines = kShellLines},
    {.reply = {"T", "t"},
     .entry = EntryPoint::kEditorCommand,
     .run = EditorCommand,
     .help = "Text editor",
     .lines = kEditorLines},
    {.reply = {"?"}, .entry = EntryPoint::kHelpCommand, .run = HelpCommand},
};

// What the help shows above the commands' lines.
inline constexpr std::string_view kHelpHeading = "This version's commands are:";

// The entry point a start goes on at when the colour switch is NO: T's, whose
// editor command runs before the main screen.
inline constexpr EntryPoint kEntryAfterNo = EntryPoint::kEditorCommand;

// The command whose own steps an entry point is; it must be one's.
const PromptCommand& CommandOf(EntryPoint entry);

// What the sysop chose, for the record of what is run: the command's letter
// in the case it is written first.
CommandChoice ChoiceOf(const PromptCommand& command);

// A command's line in the help: "B-Load the BBS up".
std::string HelpLine(const PromptCommand& command);

// How the board check names a command line.
std::string_view LabelOf(const CommandLineRow& row);

// A command line as a run makes it from the settings, with the row it was made
// by. Error 5 when it passes the length of a text.
struct BoardCommandLine {
  std::string text;
  const CommandLineRow* row;
};
BoardCommandLine MakeCommandLine(const CommandLineRow& row, const SystemSettings& settings);
// All the lines of a command, made at once, in order.
std::vector<BoardCommandLine> MakeCommandLines(std::span<const CommandLineRow> rows,
                                               const SystemSettings& settings);

// Whether any of the lines takes a setting, so that the settings decide what
// the command runs.
bool TakesASetting(std::span<const CommandLineRow> rows);

}  // namespace kelvane
