#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "console/reply/LineInput.h"

namespace kelvane {

// Splits a reply line into one value per item and checks that the line fits:
// nullopt when it does not (the line input then asks again). Blanks here are
// space, tab and line feed. A text item is a quoted text or runs up to the next
// comma with its trailing spaces cut; a number item is read by the number
// parser, an empty number text giving 0. After each item only blanks may
// stand before the comma that leads to the next item, or before the end of the
// line after the last one. A number text that the parser rejects raises its
// error (6 or 13).
std::optional<std::vector<ReplyValue>> SplitReplyLine(std::string_view line,
                                                      std::span<const ItemType> items,
                                                      NumberParser parseNumber);

}  // namespace kelvane
