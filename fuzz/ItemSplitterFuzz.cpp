// Feeds arbitrary reply lines to the item splitter with the real number text.
// Checks that it either hands back one value of the right kind per item, finds
// that the line does not fit, or raises one of the number text's errors, and
// that a text value is never longer than the line it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>
#include <vector>

#include "common/KelvaneError.h"
#include "console/reply/SplitReplyLine.h"
#include "datafiles/NumberText.h"

namespace {

using kelvane::ItemType;

void Require(bool condition) {
  if (!condition) std::abort();
}

kelvane::ReplyNumber ParseReplyNumber(std::string_view text, std::size_t start) {
  const kelvane::ParsedNumber parsed = kelvane::ParseNumber(text, start);
  return {parsed.value, parsed.end, parsed.error};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte: the number of items (1 to 4) and which are numbers.
  const std::size_t count = (data[0] & 3u) + 1;
  std::vector<ItemType> items;
  for (std::size_t index = 0; index < count; ++index) {
    items.push_back((data[0] >> (2 + index)) & 1u ? ItemType::kNumberItem : ItemType::kTextItem);
  }
  // A reply line holds at most 255 bytes and never a NUL; longer input is
  // split all the same.
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const auto values = kelvane::SplitReplyLine(line, items, ParseReplyNumber);
    if (!values) return 0;
    Require(values->size() == items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
      const kelvane::ReplyValue& value = (*values)[index];
      if (items[index] == ItemType::kTextItem) {
        Require(std::holds_alternative<std::string>(value));
        Require(std::get<std::string>(value).size() <= line.size());
      } else {
        Require(std::holds_alternative<float>(value));
      }
    }
  } catch (const kelvane::KelvaneError& error) {
    Require(error.Key() == kelvane::errors::kOverflow ||
            error.Key() == kelvane::errors::kTypeMismatch);
  }
  return 0;
}
