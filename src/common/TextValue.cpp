#include "common/TextValue.h"

#include "common/KelvaneError.h"

namespace kelvane {

void AppendText(std::string& target, std::string_view piece) {
  if (piece.size() > kMaxTextLength - target.size()) RaiseError(errors::kIllegalFunctionCall);
  target.append(piece);
}

}  // namespace kelvane
