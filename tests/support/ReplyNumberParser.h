#pragma once

#include "console/reply/LineInput.h"
#include "datafiles/NumberText.h"

namespace kelvane::testing {

// The number text of the data files through the line input's seam, as the
// program wires it.
inline ReplyNumber ParseReplyNumber(std::string_view text, std::size_t start) {
  const ParsedNumber parsed = ParseNumber(text, start);
  return {parsed.value, parsed.end, parsed.error};
}

}  // namespace kelvane::testing
