/*
 * Adapts ParseNumber to the line input's NumberParser, handing on its value, end and error.
 */
#include "app/ReplyNumbers.h"

#include "datafiles/NumberText.h"

namespace kelvane {

ReplyNumber ParseReplyNumber(std::string_view text, std::size_t start) {
  const ParsedNumber parsed = ParseNumber(text, start);
  return {parsed.value, parsed.end, parsed.error};
}

}  // namespace kelvane
