#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "harness/VirtualScreen.h"

namespace kelvane::testing {

// What the screen driver wrote of its model (tests/drivers/screen_driver.cpp):
// the size, the print position, whether the soft-key line is on, the current
// attribute, and each cell's glyph byte and attribute, or that the model does
// not know the cell (the terminal's own content there).
struct Model {
  int columns = 0;
  int rows = 0;
  GridPosition position;
  bool softKeys = false;
  int attribute = 0;
  std::vector<std::uint8_t> glyphs;
  std::vector<std::uint8_t> attributes;
  std::vector<bool> known;

  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>((row - 1) * columns + (column - 1));
  }
  std::uint8_t Glyph(int row, int column) const { return glyphs[Index(row, column)]; }
  std::uint8_t Attribute(int row, int column) const { return attributes[Index(row, column)]; }
  bool Known(int row, int column) const { return known[Index(row, column)]; }
};

// nullopt while the dump is not there whole.
std::optional<Model> ReadModel(const std::filesystem::path& path);

}  // namespace kelvane::testing
