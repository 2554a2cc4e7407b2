/*
 * Checks three conversions: ParseNumber turns text into a single, FormatNumber writes a single as
 * text, and RoundToInteger narrows one to sixteen bits. Most reading tests list their inputs as
 * ReadCase rows and pass them to ExpectReads, which compares the error, the bit pattern of the
 * value and the index where reading stopped. The writing and rounding tests loop over tables of
 * their own. No state is shared between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// The largest size_t can't be a real index into a row's text, so it can stand for the text's
// length, which ExpectReads fills in.
constexpr std::size_t kWholeText = static_cast<std::size_t>(-1);

struct ReadCase {
  std::string text;
  // Not compared when the error is kOverflow, so such rows simply put 0 here. For a type mismatch
  // it still counts.
  float value;
  std::size_t end;  // kWholeText: the whole text is taken
  MessageKey error = 0;
};

// Copying the bytes avoids the aliasing trouble of a pointer cast. The == operator would call -0
// and +0 equal, while their patterns differ in the sign bit.
std::uint32_t Bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The stop index is checked even when an error is expected: a failed number must still report how
// much text it used up.
void ExpectReads(const ReadCase& row) {
  SCOPED_TRACE("text \"" + row.text + "\"");
  const ParsedNumber parsed = ParseNumber(row.text);
  EXPECT_EQ(parsed.error, row.error);
  if (row.error != errors::kOverflow) {
    // Bit patterns, so that -0 and +0 differ.
    EXPECT_EQ(Bits(parsed.value), Bits(row.value)) << parsed.value << " against " << row.value;
  }
  EXPECT_EQ(parsed.end, row.end == kWholeText ? row.text.size() : row.end);
}

// Expected values are written as double literals narrowed to single: the
// correctly rounded double first, then the nearest single to that double.
float Single(double value) { return static_cast<float>(value); }

// Blanks, tabs and a CR LF pair are passed over between the characters of a decimal number, so "-
// 2 . 5 E 1" reads as -2.5E1, or -25. D works as an exponent letter just like E, and an exponent
// without digits counts as zero but is still taken.
TEST(ParseNumber, ReadsDecimalNumbersWithBlanksInside) {
  const ReadCase rows[] = {
      {"15", 15, kWholeText},
      {"  14", 14, kWholeText},
      {"1 5", 15, kWholeText},
      {"1\t5", 15, kWholeText},
      {"1\r\n5", 15, kWholeText},
      {"\n\t 15", 15, kWholeText},
      {"+7", 7, kWholeText},
      {"-3", -3, kWholeText},
      {"- 2 . 5 E 1", -25, kWholeText},
      {"00012", 12, kWholeText},
      {"0.1", Single(0.1), kWholeText},
      {".5", 0.5f, kWholeText},
      {"5.", 5, kWholeText},
      {"1e7", 1e7f, kWholeText},
      {"1E7", 1e7f, kWholeText},
      {"1D7", 1e7f, kWholeText},
      {"1d+7", 1e7f, kWholeText},
      {"1E+7", 1e7f, kWholeText},
      {"25E-1", 2.5f, kWholeText},
      {"0.00125e3", 1.25f, kWholeText},
      {"1.5e", 1.5f, kWholeText},
      {"1e+", 1, kWholeText},
  };
  for (const ReadCase& row : rows) ExpectReads(row);
}

// Leading blanks are taken even if no number follows ("  abc" stops at 2), but blanks after the
// last digit are not ("12  abc" stops at 2, not 4). An exponent needs no digits before it, so "E5"
// is taken whole as zero. A second point ends the number after "1." or "1.2", yet ".." is taken
// whole.
TEST(ParseNumber, StopsAtTheFirstCharacterThatIsNotPartOfTheNumber) {
  const ReadCase rows[] = {
      {"abc", 0, 0},      {"  abc", 0, 2},       {"12abc", 12, 2},       {"12  abc", 12, 2},
      {"1 5 ", 15, 3},    {"12,34", 12, 2},      {"E5", 0, kWholeText},  {"E", 0, kWholeText},
      {"1E5E5", 1e5f, 3}, {"1.5ex", 1.5f, 4},    {"+-5", 0, 1},          {"1.2.3", Single(1.2), 3},
      {"1..5", 1, 2},     {"..", 0, kWholeText}, {". .", 0, kWholeText}, {"..5", 0, 2},
      {"..E5", 0, 2},
  };
  for (const ReadCase& row : rows) ExpectReads(row);
}

// The sign is dropped when no digit is other than zero, and the bit comparison would catch a -0
// here. This differs from "-1E-99999" in the rounding test, which has a nonzero digit and
// underflows to -0. A lone CR is not passed over, unlike a CR LF pair.
TEST(ParseNumber, TextWithoutANonZeroDigitIsPositiveZero) {
  const ReadCase rows[] = {
      {"", 0, 0},   {"-", 0, 1},    {".", 0, 1},       {"0.000", 0, kWholeText},
      {"-0", 0, 2}, {"-0E5", 0, 4}, {"-.0", 0, 3},     {"   ", 0, 3},
      {"\r", 0, 0}, {"-E-9", 0, 4}, {"0E99999", 0, 7},
  };
  for (const ReadCase& row : rows) ExpectReads(row);
}

// Doubles near 2^24 are 2^-28 apart, about 3.7E-9. An excess of 1E-9 over 16777217 is therefore
// lost in the double, and the tie then goes to 16777216, where rounding straight to single would
// give 16777218. At the small end, 7E-46 lies just under half of 2^-149 and becomes zero, while
// 8E-46 lies above it and rounds up.
TEST(ParseNumber, RoundsToDoubleFirstAndThenToSingle) {
  const float largest = FLT_MAX;
  const ReadCase rows[] = {
      // 16777217 is the midpoint between two singles; ties go to the even one.
      {"16777217", 16777216, kWholeText},
      // Within half a double step of the midpoint: the double is the midpoint.
      {"16777217.000000001", 16777216, kWholeText},
      {"16777217.0000001", 16777218, kWholeText},
      {"16777219", 16777220, kWholeText},
      {"3.4028235E+38", largest, kWholeText},
      // Just below the double that lies halfway between the largest single and 2^128.
      {"3.4028235677973364E38", largest, kWholeText},
      {"1E-40", std::ldexp(71362.0f, -149), kWholeText},
      {"7E-46", 0, kWholeText},
      {"8E-46", std::ldexp(1.0f, -149), kWholeText},
      {"1E-99999", 0, kWholeText},
      {"-1E-99999", -0.0f, kWholeText},
      {"-1E-40", -std::ldexp(71362.0f, -149), kWholeText},
      {"1.17549435E-38", FLT_MIN, kWholeText},
  };
  for (const ReadCase& row : rows) ExpectReads(row);
}

// The limit is the midpoint 2^128 - 2^103. A double equal to it ties to the even neighbour, 2^128,
// which a single can't hold. 1E308 still fits a double and fails only on narrowing; 1E309 is
// already too large for a double. The stop index still lies behind the whole number, as "1E39x"
// shows.
TEST(ParseNumber, OverflowIsErrorSix) {
  const ReadCase rows[] = {
      {"3.4028236E+38", 0, kWholeText, errors::kOverflow},
      {"340282356779733661637539395458142568448", 0, kWholeText, errors::kOverflow},
      // Below that midpoint, but the double nearest to it is the midpoint.
      {"340282356779733661637539395458142568447", 0, kWholeText, errors::kOverflow},
      {"3.4028235677973365E38", 0, kWholeText, errors::kOverflow},
      {"-3.4028236E+38", 0, kWholeText, errors::kOverflow},
      {"1E39", 0, kWholeText, errors::kOverflow},
      {"1E99999", 0, kWholeText, errors::kOverflow},
      {"1E308", 0, kWholeText, errors::kOverflow},
      {"1E309", 0, kWholeText, errors::kOverflow},
      {"1E39x", 0, 4, errors::kOverflow},
  };
  for (const ReadCase& row : rows) ExpectReads(row);
}

// Half a double step at 16777217 is about 1.863E-9. Cut to eighteen digits, the excess 1.89E-9
// becomes 1.8E-9 and falls back to the midpoint, while 1.9E-9 fits in eighteen digits and goes up.
// Leading zeros don't use up any of the eighteen, on either side of the point.
TEST(ParseNumber, KeepsEighteenDigitsAndDropsTheRestWithoutRounding) {
  const ReadCase rows[] = {
      // The dropped 9 would have pushed the double past the midpoint.
      {"16777217.00000000189", 16777216, kWholeText},
      {"16777217.0000000019", 16777218, kWholeText},
      {"0000016777217.00000000189", 16777216, kWholeText},
      {"0.000001677721700000000189E13", 16777216, kWholeText},
      // Dropped digits before the point still count as places.
      {"123456789012345678999", Single(123456789012345678e3), kWholeText},
      {"0.1234567890123456789999", Single(0.123456789012345678), kWholeText},
  };
  for (const ReadCase& row : rows) ExpectReads(row);
}

// The written exponent is limited to 32767 either way before the places of the digits are added
// in.
TEST(ParseNumber, CapsTheExponentAtItsLargestMagnitude) {
  const std::string manyZeros(40000, '0');
  // The 1 stands in decimal place 32767, so this is 10^-32767 and the largest exponent brings it
  // back to exactly 1. E32768 would give 10 if it were not capped.
  const std::string tinyOne = "0." + std::string(32766, '0') + "1";
  const ReadCase rows[] = {
      // 10^40000 times 10^-32767: the capped exponent cannot bring it back.
      {"1" + manyZeros + "E-99999", 0, kWholeText, errors::kOverflow},
      {tinyOne + "E32767", 1, kWholeText},
      {tinyOne + "E99999", 1, kWholeText},
      {tinyOne + "E32768", 1, kWholeText},
      {"0." + manyZeros + "1E99999", 0, kWholeText},
  };
  for (const ReadCase& row : rows) ExpectReads(row);
}

// Without a letter the digits are octal, so "&17" is 15. An unsigned result up to FFFF is read as
// a sixteen-bit signed value: FFFF gives -1, but 10000 gives 65536. Larger ones are read as 32-bit
// signed values. A minus sign applies before that choice, so "&H-FFFF" is -65535 and not 1.
TEST(ParseNumber, ReadsRadixNumbers) {
  const ReadCase rows[] = {
      {"&HF", 15, kWholeText},
      {"&hf", 15, kWholeText},
      {"&O17", 15, kWholeText},
      {"&o17", 15, kWholeText},
      {"&17", 15, kWholeText},
      {" &H1F", 31, kWholeText},
      {"&HFFFF", -1, kWholeText},
      {"&H8000", -32768, kWholeText},
      {"&H7FFF", 32767, kWholeText},
      {"&O177777", -1, kWholeText},
      {"&H10000", 65536, kWholeText},
      {"&HFFFFFFFF", -1, kWholeText},
      {"&H-1", -1, kWholeText},
      {"&H+10", 16, kWholeText},
      {"&H-8000", -32768, kWholeText},
      {"&H-FFFF", -65535, kWholeText},
      {"&H-0", 0, kWholeText},
      {"&H7FFFFFFF", Single(2147483647.0), kWholeText},
      {"&H1000001", 16777216, kWholeText},
      {"&H", 0, kWholeText},
      {"&", 0, kWholeText},
      {"&H-", 0, kWholeText},
      // Nothing is passed over inside a radix number.
      {"&H 5", 0, 2},
      {"&H1 F", 1, 3},
      {"&x", 0, 1},
      {"&9", 0, 1},
      {"&O8", 0, 2},
      {"&18", 1, 2},
      {"&HFG", 15, 3},
      // Digits beyond 32 bits wrap around.
      {"&H100000000", 0, kWholeText},
      {"&H123456789", Single(0x23456789), kWholeText},
      {"&O" + std::string(100, '7'), -1, kWholeText},
  };
  for (const ReadCase& row : rows) ExpectReads(row);
}

// At most one suffix is taken, so "15%%" stops at 3. The & suffix also turns off the sixteen-bit
// reading of radix digits: "&HFFFF&" is 65535, while "&HFFFF%" stays -1.
TEST(ParseNumber, TypeSuffixesAreTaken) {
  const ReadCase rows[] = {
      {"15%", 15, kWholeText},
      {"15&", 15, kWholeText},
      {"15!", 15, kWholeText},
      {"15#", 15, kWholeText},
      {"1.5!", 1.5f, kWholeText},
      {"1E2#", 100, kWholeText},
      {"-32768%", -32768, kWholeText},
      {"32767%", 32767, kWholeText},
      {"0%", 0, kWholeText},
      {"0000000000000000000000015%", 15, kWholeText},
      {"1 5 %", 15, kWholeText},
      {"15 %x", 15, 4},
      {"2147483647&", Single(2147483647.0), kWholeText},
      {"-2147483648&", Single(-2147483648.0), kWholeText},
      {"!", 0, kWholeText},
      {"15%%", 15, 3},
      {"&HFFFF&", 65535, kWholeText},
      {"&HFFFF%", -1, kWholeText},
      {"&H-80000000&", Single(-2147483648.0), kWholeText},
      {"&H7FFFFFFF&", Single(2147483647.0), kWholeText},
      {"&HF!", 15, kWholeText},
      {"&H&", 0, kWholeText},
      {"&&", 0, kWholeText},
      // After a radix number nothing is passed over before the suffix.
      {"&HF %", 15, 3},
  };
  for (const ReadCase& row : rows) ExpectReads(row);
}

// A point or an exponent rules out % and & even if the value is whole, as in "15.%" and "1E2%".
// The range must be checked before narrowing to single: 2147483647 and 2147483648 become the same
// single, yet only the first may carry &. The value and the stop index are still delivered with
// the error.
TEST(ParseNumber, MisusedIntegerSuffixIsErrorThirteen) {
  const ReadCase rows[] = {
      {"7.5%", 7.5f, kWholeText, errors::kTypeMismatch},
      {"1E2%", 100, kWholeText, errors::kTypeMismatch},
      {"1E2&", 100, kWholeText, errors::kTypeMismatch},
      {"32768%", 32768, kWholeText, errors::kTypeMismatch},
      {"-32769%", -32769, kWholeText, errors::kTypeMismatch},
      {"%", 0, kWholeText, errors::kTypeMismatch},
      {"-&", 0, kWholeText, errors::kTypeMismatch},
      {"15.%", 15, kWholeText, errors::kTypeMismatch},
      {".%", 0, kWholeText, errors::kTypeMismatch},
      {"0E0%", 0, kWholeText, errors::kTypeMismatch},
      {"2147483648&", Single(2147483648.0), kWholeText, errors::kTypeMismatch},
      {"-2147483649&", Single(-2147483649.0), kWholeText, errors::kTypeMismatch},
      {"1234567890123456789&", Single(1234567890123456780.0), kWholeText, errors::kTypeMismatch},
      {"&HFFFFFFFF&", -1, kWholeText, errors::kTypeMismatch},
      {"&H80000000&", Single(-2147483648.0), kWholeText, errors::kTypeMismatch},
      {"&H10000%", 65536, kWholeText, errors::kTypeMismatch},
      {"&H-8001%", -32769, kWholeText, errors::kTypeMismatch},
  };
  for (const ReadCase& row : rows) ExpectReads(row);
}

// The exponent alone would make % a type mismatch, so both errors apply here. The suffix is still
// taken, hence 5 and not 4.
TEST(ParseNumber, OverflowWinsOverASuffixError) {
  const ParsedNumber parsed = ParseNumber("1E39%");
  EXPECT_EQ(parsed.error, errors::kOverflow);
  EXPECT_EQ(parsed.end, 5u);
}

// The stop index counts from the beginning of the string, not from the start index: the two blanks
// at 2 and 3 are passed over, and "7.5" ends before 7. Starting at the very end is allowed and
// reads zero.
TEST(ParseNumber, StartsAtTheGivenIndex) {
  const std::string reply = "x,  7.5 rest";
  const ParsedNumber parsed = ParseNumber(reply, 2);
  EXPECT_EQ(parsed.value, 7.5f);
  EXPECT_EQ(parsed.end, 7u);
  EXPECT_EQ(parsed.error, 0);
  const ParsedNumber atEnd = ParseNumber(reply, reply.size());
  EXPECT_EQ(atEnd.value, 0.0f);
  EXPECT_EQ(atEnd.end, reply.size());
}

struct WriteCase {
  float value;
  std::string text;
};

// The first column holds a minus sign or a blank, and -0 gets the blank. Plain notation is used
// while seven digits, or seven decimal places below one, are enough: 1.2E-6 becomes .0000012, but
// 1.23E-6 would need eight places and gets an exponent.
TEST(FormatNumber, WritesSignAndAtMostSevenDigits) {
  const WriteCase rows[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {15.0f, " 15"},
      {7.5f, " 7.5"},
      {Single(0.1), " .1"},
      {Single(0.05), " .05"},
      {Single(0.01), " .01"},
      {-0.5f, "-.5"},
      {-3.0f, "-3"},
      {1000000.0f, " 1000000"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {Single(123456789.0), " 1.234568E+08"},
      {Single(1e-7), " .0000001"},
      {Single(1.2e-6), " .0000012"},
      {Single(1.23e-6), " 1.23E-06"},
      {Single(1.5e-5), " .000015"},
      {Single(-1.5e-5), "-.000015"},
      {Single(1e-8), " 1E-08"},
      {Single(0.09999999), " 9.999999E-02"},
      {Single(0.0123456789), " 1.234568E-02"},
      {Single(2.5e10), " 2.5E+10"},
      {FLT_MAX, " 3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      {std::ldexp(1.0f, -149), " 1.401298E-45"},
      {FLT_MIN, " 1.175494E-38"},
      {123.25f, " 123.25"},
      {-1234567.0f, "-1234567"},
      {9999999.5f, " 1E+07"},
      {0.5f, " .5"},
      {Single(1.2345678), " 1.234568"},
      {Single(0.00001234567), " 1.234567E-05"},
      {Single(1e10), " 1E+10"},
  };
  for (const WriteCase& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FormatNumber(row.value), row.text);
  }
}

// Writing loses digits: the single nearest 123456789 is 123456792, but seven digits leave
// 123456800. The leading blank is no obstacle, as ParseNumber passes over it.
TEST(FormatNumber, ReadsBackAsTheValueItsDigitsDenote) {
  const std::string written = FormatNumber(Single(123456789.0));
  EXPECT_EQ(written, " 1.234568E+08");
  const ParsedNumber back = ParseNumber(written);
  EXPECT_EQ(back.error, 0);
  EXPECT_EQ(back.value, 123456800.0f);
  EXPECT_EQ(back.end, written.size());
}

// 0.49999997 guards against rounding by adding 0.5, since that sum is 1 in single arithmetic.
// -32768.5 is a tie that goes to the even -32768 and so stays in range.
TEST(RoundToInteger, RoundsTiesToEven) {
  const std::pair<float, std::int16_t> rows[] = {
      {14.5f, 14},         {15.5f, 16},        {2.5f, 2},
      {3.5f, 4},           {-2.5f, -2},        {-0.5f, 0},
      {0.49999997f, 0},    {-1.5f, -2},        {1.25f, 1},
      {-1.75f, -2},        {32767.49f, 32767}, {-32768.5f, -32768},
      {-32768.0f, -32768}, {15.0f, 15},        {std::ldexp(1.0f, -149), 0},
  };
  for (const auto& [value, expected] : rows) {
    SCOPED_TRACE(value);
    EXPECT_EQ(RoundToInteger(value), expected);
  }
}

// The range applies to the rounded result: 32767.5 ties to the even 32768, which is one too many.
// 65535 must fail as well and not wrap to -1 as "&HFFFF" does when read.
TEST(RoundToInteger, OutsideTheSixteenBitRangeIsOverflow) {
  for (float value : {32767.5f, 65535.0f, -32768.51f, -32769.0f, FLT_MAX, -FLT_MAX}) {
    SCOPED_TRACE(value);
    try {
      RoundToInteger(value);
      // Reached only if nothing was thrown; without it a missing error would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const KelvaneError& error) {
      EXPECT_EQ(error.Key(), errors::kOverflow);
    }
  }
}

}  // namespace
}  // namespace kelvane
