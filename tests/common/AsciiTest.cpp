#include "common/Ascii.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(CaseOfLetters, OnlyTheAsciiLettersChange) {
  // The bytes around the letter ranges, and code page 437's letters, stay.
  EXPECT_EQ(UpperCaseSpelling("az@[`{AZ09 ,.\x84\x8E\x81\x9A"), "AZ@[`{AZ09 ,.\x84\x8E\x81\x9A");
  EXPECT_EQ(LowerCaseSpelling("AZ@[`{az09 ,.\x84\x8E\x81\x9A"), "az@[`{az09 ,.\x84\x8E\x81\x9A");
  EXPECT_EQ(UpperCaseSpelling("colors.chg"), "COLORS.CHG");
  EXPECT_EQ(LowerCaseSpelling("UTILS.CNF"), "utils.cnf");
  static_assert(UpperCaseLetter('e') == 'E' && UpperCaseLetter('E') == 'E');
  static_assert(LowerCaseLetter('H') == 'h' && LowerCaseLetter('\xE1') == '\xE1');
}

}  // namespace
}  // namespace kelvane
