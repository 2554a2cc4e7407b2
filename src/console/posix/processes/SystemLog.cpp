#include "console/posix/processes/SystemLog.h"

#include <syslog.h>

#include <cstdlib>
#include <string>

namespace kelvane {

void SendToSystemLog(SystemLogLevel level, std::string_view line) {
  // Only names the sender: the socket is opened by the first line.
  openlog("kelvane", LOG_PID, LOG_USER);
  syslog(level == SystemLogLevel::kError ? LOG_ERR : LOG_INFO, "%s", std::string(line).c_str());
}

bool RunsUnderSystemd() { return std::getenv("INVOCATION_ID") != nullptr; }

}  // namespace kelvane
