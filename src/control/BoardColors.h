#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "common/KelvaneError.h"
#include "console/screen/ColorRange.h"
#include "control/ProgramState.h"

namespace kelvane {

// The five colours of the colour file, in the file's order, each with the
// range of colour numbers the screen takes for it.
struct ColorField {
  std::string_view name;   // as the colour file's listing says it: "prompt"
  std::string_view label;  // as a sentence names it: "the prompt colour"
  float ColorSet::*value;
  ColorRange range;
};
inline constexpr std::array<ColorField, 5> kColorFields{{
    {"prompt", "the prompt colour", &ColorSet::prompt, kForegroundColors},
    {"input", "the input colour", &ColorSet::input, kForegroundColors},
    {"text", "the text colour", &ColorSet::text, kForegroundColors},
    {"border", "the border", &ColorSet::border, kBorderColors},
    {"background", "the background", &ColorSet::background, kBackgroundColors},
}};
inline constexpr std::size_t kPromptColor = 0;
inline constexpr std::size_t kInputColor = 1;
inline constexpr std::size_t kTextColor = 2;
inline constexpr std::size_t kBorderColor = 3;
inline constexpr std::size_t kBackgroundColor = 4;

// The screen colours in the order they are rounded when the screen takes
// them: the text colour as the foreground, the background, the border.
inline constexpr std::array<std::size_t, 3> kScreenColors{kTextColor, kBackgroundColor,
                                                          kBorderColor};

// Where a colour set stops the screen: the colour and the error.
struct ColorFault {
  std::size_t field;
  MessageKey key;
};

// What taking one colour does: error 6 when it does not round into 16 bits,
// error 5 when the rounded number is outside its range.
std::optional<MessageKey> ColorFaultOf(std::size_t field, float value);

// What taking the three screen colours at once does: each is rounded in
// kScreenColors' order, the first that does not fit stopping with error 6;
// then all three are judged, and any outside its range stops with error 5
// (named here by the first of them in that order).
std::optional<ColorFault> ScreenColorsFault(const ColorSet& colors);

// What taking one colour does once a save has written it and a start read it
// back (error 5, or 6, or the error of a number text that does not read back).
std::optional<MessageKey> SavedColorFaultOf(std::size_t field, float value);

// The first colour of the set that, written by a save and read back from what
// was written, would stop the screen: the colours are taken at every start as
// they are read, not as they were typed.
std::optional<ColorFault> SavedColorsFault(const ColorSet& colors);

// Whether a colour field's text is wholly a number: one with a digit,
// nothing after it but blanks, tabs and line ends, and no error. A run reads
// any other text as the number it begins with, 0 when there is none (abc,
// an empty field), without a word.
bool IsWholeNumber(std::string_view text);

// Error 5 (error 6 for a number too large for 16 bits) when SavedColorsFault
// finds a colour: the save refuses the set before it touches the file.
void CheckColorSetForSave(const ColorSet& colors);

}  // namespace kelvane
