/*
 * Gives every KelvaneError the same what() text; only the key distinguishes them.
 */
#include "common/KelvaneError.h"

namespace kelvane {

const char* KelvaneError::what() const noexcept { return "Kelvane service error"; }

void RaiseError(MessageKey key) { throw KelvaneError(key); }

}  // namespace kelvane
