/*
 * Runs DecodeUtf8 over a table of byte strings and checks the status, the length and, for a
 * complete character, the code point. The length counts the bytes the character takes, the bytes
 * held so far when more must follow, or the bytes to drop when the sequence is broken.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/text/Utf8.h"

namespace kelvane {
namespace {

using Status = Utf8Character::Status;

TEST(DecodeUtf8, GivesTheFirstCharacterOrWhatIsMissingOrWhatToDrop) {
  const struct {
    // A literal is split before an A because the hex escape would otherwise take the letter as one
    // more digit.
    std::string bytes;
    Status status;
    char32_t codePoint;
    // For E2 94 followed by A the length is 2, not 3: the letter that breaks the sequence is not
    // dropped with it.
    std::size_t length;
  } cases[] = {
      {"Ab", Status::kComplete, U'A', 1},
      {"\xC3\xA9x", Status::kComplete, 0xE9, 2},
      {"\xE2\x94\x80", Status::kComplete, 0x2500, 3},
      {"\xF0\x9F\x98\x80", Status::kComplete, 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", Status::kComplete, 0x10FFFF, 4},
      {"\xC3", Status::kIncomplete, 0, 1},
      {"\xE2\x94", Status::kIncomplete, 0, 2},
      {"\xF0\x9F\x98", Status::kIncomplete, 0, 3},
      {"\x80", Status::kBroken, 0, 1},
      {"\xC1\xBF", Status::kBroken, 0, 1},          // overlong
      {"\xE0\x9F\xBF", Status::kBroken, 0, 1},      // overlong
      {"\xED\xA0\x80", Status::kBroken, 0, 1},      // a surrogate
      {"\xF4\x90\x80\x80", Status::kBroken, 0, 1},  // past U+10FFFF
      {"\xF5\x80", Status::kBroken, 0, 1},
      {"\xC3"
       "A",
       Status::kBroken, 0, 1},
      {"\xE2\x94"
       "A",
       Status::kBroken, 0, 2},
  };
  for (const auto& c : cases) {
    // PrintToString escapes the raw bytes, so a failing row can be read in the log.
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const Utf8Character character = DecodeUtf8(c.bytes);
    EXPECT_EQ(character.status, c.status);
    EXPECT_EQ(character.length, c.length);
    // The zero code points in the other rows are fillers and are not compared.
    if (c.status == Status::kComplete) {
      EXPECT_EQ(character.codePoint, c.codePoint);
    }
  }
}

}  // namespace
}  // namespace kelvane
