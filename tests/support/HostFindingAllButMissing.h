#pragma once

#include "control/check/BoardCheckHost.h"

namespace kelvane::testing {

// A board check's host on which every program is found in /usr/bin but those
// whose name begins with "missing", text is shown as it stands and the
// commands' environment is SHELL=/bin/sh.
BoardCheckHost HostFindingAllButMissing();

}  // namespace kelvane::testing
