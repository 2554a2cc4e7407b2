/*
 * Checks how WrapWords breaks a row of coloured bytes into rows of a given width. Plain and Texts
 * convert between strings and coloured rows, so that the first test can compare text alone, and
 * the second then looks at the colours that the first ignores.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/setup/SetupLook.h"

namespace kelvane {
namespace {

// Gives all bytes one colour, for cases where only the breaks matter.
ColoredRow Plain(std::string_view text) {
  ColoredRow row;
  for (const char byte : text) row.push_back({static_cast<std::uint8_t>(byte), 7});
  return row;
}

std::vector<std::string> Texts(const std::vector<ColoredRow>& rows) {
  std::vector<std::string> texts;
  for (const ColoredRow& row : rows) {
    std::string text;
    for (const ColoredByte& cell : row) text += static_cast<char>(cell.byte);
    texts.push_back(text);
  }
  return texts;
}

TEST(WrapWords, BreaksBeforeAWordThatDoesNotFit) {
  // The first column counts from 1 and shortens the first row only. At width 10 and column 6 five
  // cells remain, so "one" fits, "one two" with its 7 bytes does not, and "two" moves down. Empty
  // text still gives one empty row.
  const struct {
    const char* name;
    std::string text;
    int width;
    int firstColumn;
    std::vector<std::string> rows;
  } cases[] = {
      {"fits on one row", "one two", 10, 1, {"one two"}},
      {"exactly fills the row", "one two", 7, 1, {"one two"}},
      {"the word that passes the edge moves down", "one two three", 10, 1, {"one two", "three"}},
      {"the blank at the break is left out", "abcde fghij", 5, 1, {"abcde", "fghij"}},
      {"a word longer than a row is broken at the edge",
       "abcdefghijkl",
       5,
       1,
       {"abcde", "fghij", "kl"}},
      {"the first row starts further right", "one two", 10, 6, {"one", "two"}},
      {"a long word at a row's start is not moved down first", "abcdefgh", 5, 1, {"abcde", "fgh"}},
      {"blanks inside a row stay", "a  b", 10, 1, {"a  b"}},
      {"nothing at all", "", 10, 1, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Texts(WrapWords(Plain(c.text), c.width, c.firstColumn)), c.rows);
  }
}

TEST(WrapWords, KeepsEachBytesColour) {
  // At width 2 the word "bc" does not fit behind "a", so it starts the second row with colours 3
  // and 4.
  const ColoredRow text{{'a', 1}, {' ', 2}, {'b', 3}, {'c', 4}};
  const std::vector<ColoredRow> rows = WrapWords(text, 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].front().colour, 1);
  EXPECT_EQ(rows[1].front().colour, 3);
  EXPECT_EQ(rows[1].back().colour, 4);
}

}  // namespace
}  // namespace kelvane
