/*
 * Grows text values in place, checking the length limit before the first change.
 */
#include "common/TextValue.h"

#include <cstring>

#include "common/KelvaneError.h"

namespace kelvane {

void AppendText(std::string& target, std::string_view piece) {
  // Compares with the room left: 32,760 bytes held leave 7. The target must already be within the
  // limit, or the unsigned subtraction wraps.
  if (piece.size() > kMaxTextLength - target.size()) RaiseError(errors::kIllegalFunctionCall);
  target.append(piece);
}

void PrependText(std::string& target, std::initializer_list<std::string_view> pieces) {
  std::size_t length = 0;
  for (const std::string_view piece : pieces) length += piece.size();
  if (length > kMaxTextLength - target.size()) RaiseError(errors::kIllegalFunctionCall);
  // One move of what was there, then the pieces into the room it left.
  const std::size_t old = target.size();
  target.resize(old + length);
  char* const text = target.data();
  // Old and new places may overlap, which memmove allows and memcpy does not.
  std::memmove(text + length, text, old);
  std::size_t at = 0;
  for (const std::string_view piece : pieces) {
    std::memcpy(text + at, piece.data(), piece.size());
    at += piece.size();
  }
}

}  // namespace kelvane
