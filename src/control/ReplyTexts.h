#pragma once

#include <string_view>

namespace kelvane {

// The texts that a row of a reply table takes, compared byte for byte: one
// text, or a command letter with its other case spelled out beside it.
struct ReplyTexts {
  std::string_view text;
  // Empty when the row takes `text` alone.
  std::string_view otherCase = {};

  constexpr bool Match(std::string_view reply) const {
    return reply == text || (!otherCase.empty() && reply == otherCase);
  }
};

}  // namespace kelvane
