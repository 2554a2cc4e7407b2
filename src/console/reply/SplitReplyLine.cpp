/*
 * Cuts a reply line into typed values in one pass from left to right. A single offset is handed by
 * reference to ReadText and ReadNumber, which move it past what they read, and the loop then
 * checks what separates the items. A misfit in the layout gives nullopt, while a number error is
 * raised instead.
 */
#include "console/reply/SplitReplyLine.h"

#include <cassert>
#include <string>

#include "common/KelvaneError.h"

namespace kelvane {
namespace {

bool IsBlank(char byte) { return byte == ' ' || byte == '\t' || byte == '\n'; }

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  return at;
}

std::string ReadText(std::string_view line, std::size_t& at) {
  if (at < line.size() && line[at] == '"') {
    const std::size_t start = at + 1;
    // Without a closing quote, the rest of the line is the text. For the three bytes "ab the close
    // is 3, and the second min holds the offset at 3 instead of 4.
    const std::size_t close = std::min(line.find('"', start), line.size());
    at = std::min(close + 1, line.size());
    return std::string(line.substr(start, close - start));
  }
  const std::size_t comma = std::min(line.find(',', at), line.size());
  // Only spaces are cut here, so a tab before the comma stays in the text. The offset goes to the
  // comma, not to the trimmed end.
  std::size_t end = comma;
  while (end > at && line[end - 1] == ' ') --end;
  std::string text(line.substr(at, end - at));
  at = comma;
  return text;
}

float ReadNumber(std::string_view line, std::size_t& at, NumberParser parseNumber) {
  const ReplyNumber number = parseNumber(line, at);
  if (number.error != 0) RaiseError(number.error);
  assert(number.end >= at && number.end <= line.size());
  at = number.end;
  return number.value;
}

}  // namespace

std::optional<std::vector<ReplyValue>> SplitReplyLine(std::string_view line,
                                                      std::span<const ItemType> items,
                                                      NumberParser parseNumber) {
  std::vector<ReplyValue> values;
  values.reserve(items.size());
  // A line of blanks only gives every item its empty value.
  if (SkipBlanks(line, 0) == line.size()) {
    // Without this branch, a blank line for two text items would fail on the missing comma.
    for (ItemType item : items) {
      if (item == ItemType::kTextItem) {
        values.emplace_back(std::string());
      } else {
        values.emplace_back(0.0f);
      }
    }
    return values;
  }
  std::size_t at = 0;
  for (std::size_t index = 0; index < items.size(); ++index) {
    at = SkipBlanks(line, at);
    if (items[index] == ItemType::kTextItem) {
      values.emplace_back(ReadText(line, at));
    } else {
      values.emplace_back(ReadNumber(line, at, parseNumber));
    }
    at = SkipBlanks(line, at);
    const bool last = index + 1 == items.size();
    if (last) {
      // Too many values end here: a,b,c for two text items stops at the second comma.
      if (at != line.size()) return std::nullopt;
    } else {
      // Too few values end here. A trailing comma is enough, though: a, for two text items gives
      // "a" and an empty text.
      if (at >= line.size() || line[at] != ',') return std::nullopt;
      ++at;
    }
  }
  return values;
}

}  // namespace kelvane
