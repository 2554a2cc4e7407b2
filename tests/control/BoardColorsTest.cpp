/*
 * Checks the two judgements of a ColorSet. SavedColorsFault looks at all five colours after a trip
 * through their number text, while ScreenColorsFault looks at text, border and background alone.
 * Both give no value when the set passes, or else a ColorFault with the field and the error key.
 * CheckColorSetForSave has to raise the same error that SavedColorsFault reports, so each row of
 * the first table is put to both.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "control/BoardColors.h"
#include "support/ErrorOf.h"

namespace kelvane {
namespace {

// A save writes each colour as its number text, and every later start takes
// the colour as it reads back from that text: a set is judged by what comes
// back, not by what was typed.
TEST(SavedColorsFault, JudgesEachColourAsItReadsBackFromWhatASaveWrites) {
  const struct {
    std::string name;
    std::size_t field;
    // Values just below a half matter most: 31.499998 would round to 31 as typed, but its text
    // 31.5 rounds to the even 32, which is past the highest prompt colour, 31.
    float value;
    std::optional<MessageKey> fault;
  } cases[] = {
      {"prompt 31 comes back as 31", kPromptColor, 31.0f, std::nullopt},
      {"prompt 31.49 comes back as 31.49, taken as 31", kPromptColor, 31.49f, std::nullopt},
      {"prompt 31.499998 is written as 31.5 and taken as 32", kPromptColor, 31.499998f,
       errors::kIllegalFunctionCall},
      {"input 31.4999981 is written as 31.5", kInputColor, 31.4999981f,
       errors::kIllegalFunctionCall},
      {"text -0.4999999 is written as -.5 and taken as 0", kTextColor, -0.4999999f, std::nullopt},
      {"text -0.5000001 is written as -.5000001 and taken as -1", kTextColor, -0.5000001f,
       errors::kIllegalFunctionCall},
      {"text -0.6 is taken as -1", kTextColor, -0.6f, errors::kIllegalFunctionCall},
      {"border 15.499999 is written as 15.5 and taken as 16", kBorderColor, 15.499999f,
       errors::kIllegalFunctionCall},
      {"border 14.5 is taken as 14 (ties to even)", kBorderColor, 14.5f, std::nullopt},
      {"background 15.4 comes back as 15.4", kBackgroundColor, 15.4f, std::nullopt},
      {"background 15.4999995 is written as 15.5 and taken as 16", kBackgroundColor, 15.4999995f,
       errors::kIllegalFunctionCall},
      {"background 32767.5 does not fit 16 bits", kBackgroundColor, 32767.5f, errors::kOverflow},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // This set passes as it stands, so the one field changed below is the only possible cause of a
    // fault.
    ColorSet colors{14, 15, 7, 1, 1};
    // The table entry holds a pointer to member, which lets a row pick its colour by field index.
    colors.*kColorFields[test.field].value = test.value;
    const std::optional<ColorFault> fault = SavedColorsFault(colors);
    if (!test.fault) {
      // The message reads through fault, which is sound because it is evaluated only when the
      // expectation fails, and then fault holds a value.
      EXPECT_FALSE(fault) << "field " << fault->field << " error " << fault->key;
      EXPECT_EQ(testing::ErrorOf([&] { CheckColorSetForSave(colors); }), 0);
      continue;
    }
    // An assertion, not an expectation: the lines below read through fault and must not run when
    // it is empty.
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->field, test.field);
    EXPECT_EQ(fault->key, *test.fault);
    EXPECT_EQ(testing::ErrorOf([&] { CheckColorSetForSave(colors); }), *test.fault);
  }
}

// The screen rounds its three colours before it judges any: a number too
// large for 16 bits is named, not an earlier colour out of range.
TEST(ScreenColorsFault, NamesTheColourThatStopsTheScreen) {
  const struct {
    std::string name;
    // Prompt and input stand first, then text, border and background.
    ColorSet colors;
    // Within each pass the earliest field wins. A text of -1 fits 16 bits, so a border of 40000 is
    // named before it. With two numbers too large, or two that fit but are out of range, the text
    // is named before the background.
    std::optional<ColorFault> fault;
  } cases[] = {
      {"all taken", {14, 15, 7, 1, 1}, std::nullopt},
      {"a border of 16",
       {14, 15, 7, 16, 1},
       ColorFault{kBorderColor, errors::kIllegalFunctionCall}},
      {"a border of 16 and a background of 40000",
       {14, 15, 7, 16, 40000},
       ColorFault{kBackgroundColor, errors::kOverflow}},
      {"a text of -1 and a border of 40000",
       {14, 15, -1, 40000, 1},
       ColorFault{kBorderColor, errors::kOverflow}},
      {"a text of 40000 and a background of 40000",
       {14, 15, 40000, 1, 40000},
       ColorFault{kTextColor, errors::kOverflow}},
      {"a text of 32 and a background of 16",
       {14, 15, 32, 1, 16},
       ColorFault{kTextColor, errors::kIllegalFunctionCall}},
      {"prompt and input are not screen colours", {99, 99, 7, 1, 1}, std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const std::optional<ColorFault> fault = ScreenColorsFault(test.colors);
    // Once both sides agree on whether there is a fault, testing one of them is enough before both
    // are read.
    ASSERT_EQ(fault.has_value(), test.fault.has_value());
    if (!fault) continue;
    EXPECT_EQ(fault->field, test.fault->field);
    EXPECT_EQ(fault->key, test.fault->key);
  }
}

}  // namespace
}  // namespace kelvane
