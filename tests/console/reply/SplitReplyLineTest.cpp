/*
 * Drives SplitReplyLine with a line, the item types wanted and ParseReplyNumber as the number
 * reader, and covers its three outcomes. A line that fits gives one value for each item, a line
 * that does not fit gives nullopt, and a number that cannot be held raises a KelvaneError. The
 * tables go through Check, except for the raised errors, which need a try block of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/reply/SplitReplyLine.h"
#include "support/ReplyNumberParser.h"

namespace kelvane {
namespace {

using testing::ParseReplyNumber;

constexpr ItemType kText = ItemType::kTextItem;
constexpr ItemType kNumber = ItemType::kNumberItem;

struct Case {
  std::string line;
  std::vector<ItemType> items;
  std::optional<std::vector<ReplyValue>> expected;  // nullopt: the line does not fit
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // PrintToString quotes and escapes the line, so that tabs, line feeds and empty lines stay
    // readable in a failure message.
    SCOPED_TRACE(::testing::PrintToString(c.line));
    EXPECT_EQ(SplitReplyLine(c.line, c.items, ParseReplyNumber), c.expected);
  }
}

using Values = std::vector<ReplyValue>;

// Blanks before an item are skipped, tabs and line feeds included. A quote opens a quoted item
// only as its first byte; commas and spaces inside are then kept, and only spaces may follow the
// closing quote.
TEST(SplitReplyLine, TextItems) {
  Check({
      {"q", {kText}, Values{"q"}},
      {"  q  ", {kText}, Values{"q"}},
      {"\t\nq", {kText}, Values{"q"}},
      {"", {kText}, Values{""}},
      {"   ", {kText}, Values{""}},
      {"hello world", {kText}, Values{"hello world"}},
      {"q\t", {kText}, Values{"q\t"}},    // only spaces are cut off the end
      {"a\"b", {kText}, Values{"a\"b"}},  // a quote later on is an ordinary byte
      {"\"Q\"", {kText}, Values{"Q"}},
      {"\"a,b\"", {kText}, Values{"a,b"}},
      {"\" padded \"", {kText}, Values{" padded "}},
      {"\"open to the end", {kText}, Values{"open to the end"}},
      {"\"q\"  ", {kText}, Values{"q"}},
      {"b,", {kText}, std::nullopt},
      {"a,b", {kText}, std::nullopt},
      {"\"q\"x", {kText}, std::nullopt},
      {"\"q\" x", {kText}, std::nullopt},
  });
}

// A blank item counts as zero, but trailing letters or a surplus comma make the whole line unfit
// rather than yielding the number read so far.
TEST(SplitReplyLine, NumberItems) {
  Check({
      {"12", {kNumber}, Values{12.0f}},
      {"  12  ", {kNumber}, Values{12.0f}},
      {"12.7", {kNumber}, Values{12.7f}},
      {"-3", {kNumber}, Values{-3.0f}},
      {"1 5", {kNumber}, Values{15.0f}},  // blanks inside a number are ignored
      {"&H10", {kNumber}, Values{16.0f}},
      {"", {kNumber}, Values{0.0f}},
      {" \t", {kNumber}, Values{0.0f}},
      {"abc", {kNumber}, std::nullopt},
      {"12abc", {kNumber}, std::nullopt},
      {"12,", {kNumber}, std::nullopt},
      {"1,2", {kNumber}, std::nullopt},
  });
}

// The number of commas has to match the items: "," gives two empty texts, while "a" is one item
// short. The wholly empty line is the exception and fills each item with its empty value.
TEST(SplitReplyLine, SeveralItemsAreSeparatedByCommas) {
  Check({
      {"a,12", {kText, kNumber}, Values{"a", 12.0f}},
      {" a , 12 ", {kText, kNumber}, Values{"a", 12.0f}},
      {"\"x,y\",3", {kText, kNumber}, Values{"x,y", 3.0f}},
      {",", {kText, kText}, Values{"", ""}},
      {"", {kText, kNumber}, Values{"", 0.0f}},
      {"a", {kText, kNumber}, std::nullopt},
      {"a 12", {kText, kNumber}, std::nullopt},
      {"1,2,3", {kNumber, kNumber}, std::nullopt},
  });
}

// Bad number text has two fates: "abc" gives nullopt, while "1e39" leaves SplitReplyLine as an
// exception.
TEST(SplitReplyLine, NumberTextErrorsAreRaised) {
  for (const auto& [line, error] : std::vector<std::pair<std::string, MessageKey>>{
           {"1e39", errors::kOverflow},
           {"99999%", errors::kTypeMismatch},
           {"a,1e39", errors::kOverflow},
       }) {
    SCOPED_TRACE(line);
    // The prefix "a," marks the row whose number is the second item, which shows that the error
    // also gets out after a text was already split off.
    const std::vector<ItemType> items =
        line.starts_with("a,") ? std::vector{kText, kNumber} : std::vector{kNumber};
    try {
      SplitReplyLine(line, items, ParseReplyNumber);
      // Reached only when the call returns, since a raised error jumps straight to the handler.
      ADD_FAILURE() << "no error raised";
    } catch (const KelvaneError& raised) {
      EXPECT_EQ(raised.Key(), error);
    }
  }
}

}  // namespace
}  // namespace kelvane
