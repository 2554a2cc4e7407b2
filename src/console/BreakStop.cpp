/*
 * Raises the break as a KelvaneError keyed messages::kBreak, not an error number.
 */
#include "console/BreakStop.h"

#include "console/KelvaneError.h"

namespace kelvane {

void BreakStop() { throw KelvaneError(messages::kBreak); }

}  // namespace kelvane
