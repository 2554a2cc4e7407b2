#include "common/TextValue.h"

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
  std::size_t at = 0;
  for (const std::string_view piece : pieces) {
    target.insert(at, piece);
    at += piece.size();
  }
}

}  // namespace kelvane
