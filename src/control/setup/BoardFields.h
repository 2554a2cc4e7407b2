#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The four files of a board, in the order a run first reads them.
enum class BoardFile { kUtilityList, kSettings, kColors, kTitle };
inline constexpr std::size_t kBoardFileCount = 4;

// The name a run opens a board file by (control/Board.h).
std::string_view BoardFileName(BoardFile file);

// What a field holds, which decides how its value is written and checked.
enum class FieldKind {
  kCommandLine,  // a utility, the after-BBS command, the editor command
  kBbsArgument,  // the fourth setting: B runs "go " followed by it
  kColorSwitch,  // the first setting: YES or NO
  kKeptText,     // settings 2, 3 and 5: read by a run and not used, kept for the BBS
  kColor,        // one of the five colours, a number
  kTitle,        // the title the prompt shows
};

// One value of a board that the setup edits: where it lies and what it is.
struct BoardField {
  // As --set names it: "title", "utility.1" to "utility.10", "setting.1" to
  // "setting.7", "color.prompt", "color.input", "color.text", "color.border",
  // "color.background".
  std::string key;
  // As the board check names it in a sentence: "utility 3", "the editor command".
  std::string label;
  // What it does in a run, one sentence for the sysop.
  std::string description;
  BoardFile file;
  // The field's place in its file, from 0, in the order a run reads the fields.
  std::size_t index;
  FieldKind kind;
};

// Every field, in this order: the ten utilities, the seven settings, the five
// colours (in the colour file's order), the title. A field is addressed by its
// index in this list everywhere in the setup.
const std::vector<BoardField>& BoardFields();

// The index of the field --set names by key; nullopt for no such key.
std::optional<std::size_t> FindBoardField(std::string_view key);

// The keys in BoardFields' order, as kelvane(1) lists them.
std::string BoardFieldKeys();

}  // namespace kelvane
