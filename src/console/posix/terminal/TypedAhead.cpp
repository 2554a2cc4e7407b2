#include "console/posix/terminal/TypedAhead.h"

namespace kelvane {

std::string KeysAsTyped(std::string_view queued, tcflag_t inputModes) {
  const bool crBecameLf = (inputModes & ICRNL) != 0 && (inputModes & IGNCR) == 0;
  // Only with both turns is a CR in the queue surely a typed LF.
  const bool lfBecameCr = crBecameLf && (inputModes & INLCR) != 0;
  std::string keys(queued);
  for (char& byte : keys) {
    if (byte == '\n' && crBecameLf) {
      byte = '\r';
    } else if (byte == '\r' && lfBecameCr) {
      byte = '\n';
    }
  }
  return keys;
}

}  // namespace kelvane
