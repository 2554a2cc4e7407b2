/*
 * Gives the setup's screens their shared steps: drawing a note line, capitalizing a label, and
 * asking a question with the last action's result above it.
 */
#include "control/setup/SetupContext.h"

#include "common/Ascii.h"

namespace kelvane {

void DrawNoteLine(SetupLook& look, const NoteLine& line) {
  for (const NotePiece& piece : line) look.Glyphs(piece.colour, piece.text);
}

std::string AskForLetter(SetupContext& setup, SetupLook& look, std::string_view question) {
  if (!setup.status.empty()) {
    look.Sentence(setup.statusColor, setup.status);
    // Cleared once shown, so the next question does not repeat it.
    setup.status.clear();
  }
  look.Ask(question);
  return setup.console.lineInput.ReadTextReply("");
}

std::string Capitalized(std::string_view label) {
  std::string text(label);
  if (!text.empty()) text[0] = UpperCaseLetter(text[0]);
  return text;
}

}  // namespace kelvane
