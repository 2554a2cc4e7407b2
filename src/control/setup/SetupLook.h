#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/screen/TextScreen.h"
#include "control/ProgramState.h"
#include "control/setup/BoardDraft.h"

namespace kelvane {

// The colours of the draft's colour fields, each as a run reads its text;
// one the screen would not take is the sample board's in its place, so a
// broken colour never stops the screen that is there to mend it.
ColorSet SetupColors(const BoardDraft& draft);

// A byte of text to be drawn as its glyph, in a colour.
struct ColoredByte {
  std::uint8_t byte;
  int colour;
};
using ColoredRow = std::vector<ColoredByte>;

// Text laid out in rows of `width` columns, the first starting at column
// firstColumn: a row ends before a word that would not fit on it (a word
// longer than a row is broken where the row ends), and a blank at such a
// break is left out. A word is a run of bytes other than the blank.
std::vector<ColoredRow> WrapWords(const ColoredRow& text, int width, int firstColumn = 1);

// The configuration program's screens are drawn in the colour editor's style:
// labels in bright white, menu lines in the text colour with their key letter
// in red, the question in the prompt colour and the reply in the input colour,
// all in the board's own colours (SetupColors).
class SetupLook {
 public:
  SetupLook(TextScreen& screen, const ColorSet& colors);

  const ColorSet& Colors() const { return colors; }
  TextScreen& Screen() { return screen; }

  // The screen colours set (text, background, border) and the screen cleared.
  void Clear();
  // A line in the label colour, wrapped at words as Sentence wraps.
  void Heading(std::string_view text);
  // Text in the text colour, without a new line; it wraps as printed text does.
  void Text(std::string_view text);
  // Bytes in a colour, each drawn as its code page 437 glyph (control bytes
  // too), cut with a mark to what is left of the row; no new line. For board
  // values and for sentences that hold them.
  void Glyphs(int colour, std::string_view bytes);
  // Bytes drawn as Glyphs draws them, but wrapped at words onto the next rows
  // instead of being cut (WrapWords); then a new line. For sentences that
  // must be read whole.
  void Sentence(int colour, std::string_view bytes);
  // A laid-out row drawn from the print position on.
  void Row(const ColoredRow& row);
  // A board value: Glyphs in the input colour.
  void Value(std::string_view bytes) { Glyphs(static_cast<int>(colors.input), bytes); }
  // A menu line's text: opening and rest in the text colour, the key letter in
  // red; no new line.
  void Menu(std::string_view opening, std::string_view letter, std::string_view rest);
  // Blanks in the text colour up to a column of the row, if it lies ahead.
  void ToColumn(int column);
  void NewLine();
  // The question in the prompt colour, then the input colour for the reply.
  void Ask(std::string_view question);

 private:
  void Foreground(float colour);

  TextScreen& screen;
  ColorSet colors;
};

}  // namespace kelvane
