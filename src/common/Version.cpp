#include "common/Version.h"

namespace kelvane {

// KELVANE_VERSION is the project version of the build, given to this file alone.
std::string_view ProgramVersion() { return KELVANE_VERSION; }

}  // namespace kelvane
