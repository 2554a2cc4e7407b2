/*
 * Finds the first ESC [ ? digits u in terminal input and gives its bounds.
 */
#include "console/posix/KittyKeyboardProtocol.h"

namespace kelvane::kitty {

std::optional<std::pair<std::size_t, std::size_t>> FindFlagsAnswer(std::string_view bytes) {
  for (std::size_t start = bytes.find("\x1b[?"); start != std::string_view::npos;
       start = bytes.find("\x1b[?", start + 1)) {
    std::size_t end = start + 3;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    // At least one digit must precede the 'u'; an answer cut off before it is not found.
    if (end > start + 3 && end < bytes.size() && bytes[end] == 'u') {
      // The end is one past the 'u': "\x1b[?1u" alone gives {0, 5}.
      return std::pair{start, end + 1};
    }
  }
  return std::nullopt;
}

}  // namespace kelvane::kitty
