#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// How a value is written as a field of a board file so that the field reader
// gives back exactly the value: the bytes of the field without its end (the
// comma or line end after it), or why no form does.
struct FieldForm {
  std::string bytes;
  // Empty when the value can be written; else the reason, one sentence.
  std::string refusal;
};

// A text field: as it stands where the reader takes it so (no blank or tab
// at its start, no blank at its end, no comma, not empty at the very end of
// the data, no double quote at its start); else in double quotes, where the
// value holds no double quote itself. Refused: a value the reader cannot give
// back in any form (a double quote with a comma or blank at the ends, one at
// its start, the end mark 0x1A, a NUL, a line end, more than a field holds).
// endsTheData: nothing follows the field in the file.
FieldForm TextFieldForm(std::string_view value, bool endsTheData);

// A number field from the text the sysop typed: the number it reads as,
// written as the colour save writes numbers (its number text and a blank).
// Refused: a text that is not wholly a number, a number too large, and one
// whose written form would read back as another number.
FieldForm NumberFieldForm(std::string_view text);

}  // namespace kelvane
