#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/ProgramState.h"
#include "control/setup/BoardDraft.h"

namespace kelvane {

// A piece of a note in one colour; its bytes are drawn as glyphs.
struct NotePiece {
  int colour = 7;
  std::string text;
  bool operator==(const NotePiece&) const = default;
};
using NoteLine = std::vector<NotePiece>;

// The time and the date that a prompt shown now would carry.
struct PromptClock {
  std::string time;
  std::string date;
};

// Colours of what is said of a value, as they show on the board's background.
inline constexpr int kStopColor = 12;     // light red: a run stops, or it cannot be written
inline constexpr int kWarningColor = 14;  // yellow: a run goes on
inline constexpr int kFineColor = 10;     // light green: nothing to say

// What the setup says of a value for a field (an index of BoardFields()) as
// it is typed: what the value does where that shows best (a colour's swatch,
// the prompt a title makes, the command B runs, what the colour switch does),
// then why it cannot be written as typed, or what the board check says of it,
// each problem in its own colour; a line saying there is nothing to say when
// there is none. colors: the colours the setup draws in (SetupColors).
std::vector<NoteLine> FieldNotes(const BoardDraft& draft, std::size_t field, std::string_view value,
                                 const ColorSet& colors, const PromptClock& clock);

// The colour a colour field's text shows its swatch in: the number it reads
// as, rounded, when the screen takes that as a foreground (the colour editor
// draws every swatch as one); nullopt otherwise.
std::optional<int> SwatchColor(std::string_view text);

// The prompt a title makes at the clock's time and date, with its mark;
// nullopt when it is too long to be made (the check says so).
std::optional<std::string> PromptAsShown(std::string_view title, const PromptClock& clock);

// The colour editor's swatch line of a colour field's text (colour: an index
// of kColorFields): its label, its swatch where the screen can draw the
// colour as a foreground, and what the check calls the colour; nullopt for a
// text that reads as no number.
std::optional<NoteLine> SwatchLine(std::size_t colour, std::string_view text,
                                   const ColorSet& colors);

}  // namespace kelvane
