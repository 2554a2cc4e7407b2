#pragma once

#include <string>

#include "console/process/Clock.h"

namespace kelvane {

// hh:mm:ss, rounded to the nearest second; 24:00:00 from 23:59:59.50 on.
std::string TimeText(Clock& clock);
// mm-dd-yyyy.
std::string DateText(Clock& clock);

}  // namespace kelvane
