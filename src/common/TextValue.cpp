#include "common/TextValue.h"

#include <algorithm>

#include "common/KelvaneError.h"

namespace kelvane {

void AppendText(std::string& target, std::string_view piece) {
  if (piece.size() > kMaxTextLength - target.size()) RaiseError(errors::kIllegalFunctionCall);
  target.append(piece);
}

void PrependText(std::string& target, std::initializer_list<std::string_view> pieces) {
  std::size_t length = 0;
  for (const std::string_view piece : pieces) length += piece.size();
  if (length > kMaxTextLength - target.size()) RaiseError(errors::kIllegalFunctionCall);
  // One move of what was there, then the pieces into the room it left.
  target.insert(0, length, '\0');
  auto at = target.begin();
  for (const std::string_view piece : pieces) at = std::copy(piece.begin(), piece.end(), at);
}

}  // namespace kelvane
