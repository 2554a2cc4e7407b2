#pragma once

#include <string>

namespace kelvane {

// Whether a read of the device at path ends at once with no byte, as one of
// /dev/null does: opened without waiting, and read once without waiting. A
// device that gives a byte, would wait for one, or cannot be opened does not.
bool DeviceEndsAtOnce(const std::string& path);

}  // namespace kelvane
