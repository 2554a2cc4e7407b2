/*
 * Throws the break key as an error, which unwinds to ProcessLayer::Run.
 */
#include "console/reply/BreakStop.h"

#include "common/KelvaneError.h"

namespace kelvane {

void BreakStop() { throw KelvaneError(messages::kBreak); }

}  // namespace kelvane
