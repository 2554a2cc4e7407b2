/*
 * Parses the text dump of a screen model: four header entries, each a label that is skipped
 * unchecked and its values, then one token per cell, row by row.
 */
#include "harness/ScreenModel.h"

#include <fstream>
#include <string>

namespace kelvane::testing {

std::optional<Model> ReadModel(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  Model model;
  std::string word;
  file >> word >> model.columns >> model.rows;
  file >> word >> model.position.row >> model.position.column;
  file >> word >> model.softKeys;
  file >> word >> std::hex >> model.attribute;
  for (int i = 0; i < model.columns * model.rows; ++i) {
    std::string cellText;
    file >> cellText;
    // A known cell is hex with the glyph in the high byte: 4107 gives glyph 0x41, attribute 0x07.
    const bool known = cellText != "-";
    const unsigned cell = known ? static_cast<unsigned>(std::stoul(cellText, nullptr, 16)) : 0;
    model.glyphs.push_back(static_cast<std::uint8_t>(cell >> 8));
    model.attributes.push_back(static_cast<std::uint8_t>(cell & 0xFF));
    model.known.push_back(known);
  }
  if (!file) return std::nullopt;
  return model;
}

}  // namespace kelvane::testing
