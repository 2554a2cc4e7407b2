/*
 * Throws errors by message key; what() gives one fixed text, so the cause must be read from Key().
 */
#include "common/KelvaneError.h"

#include <utility>

namespace kelvane {

const char* KelvaneError::what() const noexcept { return "Kelvane service error"; }

void KelvaneError::Attach(Subject::Kind kind, std::string text) {
  if (subject.kind != Subject::Kind::kNone) return;
  subject = {kind, std::move(text)};
}

void RaiseError(MessageKey key) { throw KelvaneError(key); }

}  // namespace kelvane
