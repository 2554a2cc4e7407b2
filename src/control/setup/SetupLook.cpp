/*
 * Draws the setup's screens on the text screen in colours worked out from the draft. SetupColors
 * turns the colour fields into a ColorSet, and a SetupLook keeps its own copy, so a colour changed
 * later shows only in a look made after it. Fixed texts go through PrintText, while values and
 * sentences go byte by byte through PutGlyph; Sentence has WrapWords lay the bytes out and Row
 * draw them. Columns count from 1.
 */
#include "control/setup/SetupLook.h"

#include <cstddef>
#include <cstdint>

#include "control/BoardColors.h"
#include "control/ColorEditorLook.h"
#include "control/ColorSteps.h"
#include "control/setup/BoardDefaults.h"
#include "control/setup/BoardFields.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// The mark at the end of a value cut to its row: code page 437's ».
constexpr std::uint8_t kCutMark = 0xAF;

// A colour field's text as a run reads it: the number it begins with.
float ColorRead(std::string_view text) {
  const ParsedNumber parsed = ParseNumber(text);
  // A number that cannot be read becomes -1 and goes through the same ColorFaultOf test as the
  // others.
  return parsed.error == 0 ? parsed.value : -1.0f;
}

constexpr std::uint8_t kBlank = ' ';

std::size_t WordLength(const ColoredRow& text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && text[end].byte != kBlank) ++end;
  return end - from;
}

}  // namespace

std::vector<ColoredRow> WrapWords(const ColoredRow& text, int width, int firstColumn) {
  // There is one row from the start, so an empty text still gives a row, and Sentence still ends
  // its line.
  std::vector<ColoredRow> rows(1);
  // The column the next byte will take; width + 1 means the row is full.
  int column = firstColumn;
  const auto newRow = [&] {
    rows.emplace_back();
    column = 1;
  };
  for (std::size_t index = 0; index < text.size(); ++index) {
    const ColoredByte& cell = text[index];
    if (cell.byte == kBlank) {
      if (column > width) {
        newRow();
        continue;
      }
    } else if (index == 0 || text[index - 1].byte == kBlank) {
      const auto length = static_cast<int>(WordLength(text, index));
      // At column 8 of 10, a word of 3 ends at 8 - 1 + 3 = 10 and fits; one of 4 would end at 11
      // and moves down. At column 1 a new row would give no more space, so a longer word stays and
      // is broken below.
      if (column > 1 && column - 1 + length > width) {
        while (!rows.back().empty() && rows.back().back().byte == kBlank) rows.back().pop_back();
        newRow();
      }
    }
    if (column > width) newRow();
    rows.back().push_back(cell);
    ++column;
  }
  return rows;
}

ColorSet SetupColors(const BoardDraft& draft) {
  ColorSet colors;
  for (std::size_t index = 0; index < kColorFields.size(); ++index) {
    // The result is used without a test, so each name in kColorFields must have a board field
    // called "color." and that name.
    const std::size_t field = *FindBoardField("color." + std::string(kColorFields[index].name));
    float value = ColorRead(draft.Value(field));
    if (ColorFaultOf(index, value)) value = ColorRead(DefaultFieldValues()[field]);
    colors.*kColorFields[index].value = value;
  }
  return colors;
}

SetupLook::SetupLook(TextScreen& textScreen, const ColorSet& boardColors)
    : screen(textScreen), colors(boardColors) {}

void SetupLook::Clear() {
  SetScreenColors(screen, colors);
  screen.ClearScreen();
}

void SetupLook::Foreground(float colour) { SetForeground(screen, colour); }

void SetupLook::Heading(std::string_view text) { Sentence(kLabelColor, text); }

void SetupLook::Text(std::string_view text) {
  Foreground(colors.text);
  screen.PrintText(text);
}

void SetupLook::Glyphs(int colour, std::string_view bytes) {
  Foreground(static_cast<float>(colour));
  const int left = screen.Columns() - screen.PrintPosition().column + 1;
  // Must come before the cast, which would turn a negative count into a huge one. At column 75 of
  // 80 there are 6 places: six bytes are shown whole, seven as five and the mark.
  if (left <= 0) return;
  const auto room = static_cast<std::size_t>(left);
  const bool cut = bytes.size() > room;
  const std::string_view shown = cut ? bytes.substr(0, room - 1) : bytes;
  for (const char byte : shown) screen.PutGlyph(static_cast<std::uint8_t>(byte));
  if (cut) screen.PutGlyph(kCutMark);
}

void SetupLook::Sentence(int colour, std::string_view bytes) {
  ColoredRow text;
  for (const char byte : bytes) text.push_back({static_cast<std::uint8_t>(byte), colour});
  // The first row starts at the print position, so a sentence can follow a menu number on the same
  // row and still wrap in time.
  const std::vector<ColoredRow> rows =
      WrapWords(text, screen.Columns(), screen.PrintPosition().column);
  for (const ColoredRow& row : rows) {
    Row(row);
    screen.NewLine();
  }
}

void SetupLook::Row(const ColoredRow& row) {
  for (const ColoredByte& cell : row) {
    Foreground(static_cast<float>(cell.colour));
    screen.PutGlyph(cell.byte);
  }
}

void SetupLook::Menu(std::string_view opening, std::string_view letter, std::string_view rest) {
  Text(opening);
  Foreground(kKeyLetterColor);
  screen.PrintText(letter);
  Text(rest);
}

void SetupLook::ToColumn(int column) {
  Foreground(colors.text);
  while (screen.PrintPosition().column < column) screen.PutGlyph(' ');
}

void SetupLook::NewLine() { screen.NewLine(); }

void SetupLook::Ask(std::string_view question) {
  Foreground(colors.prompt);
  screen.PrintText(question);
  // Left set on return, so that the reply read next is typed in the input colour.
  Foreground(colors.input);
}

}  // namespace kelvane
