#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvane::testing {

// What an action sent to the system's log, each message as syslog(3) sent it:
// <priority>, the time, kelvane[PID]: the text.
struct CapturedSystemLog {
  // false when the action could not run here (no mount namespace of its own):
  // the test is skipped.
  bool ran = false;
  // What the action returned.
  std::string result;
  std::vector<std::string> messages;
};

// Runs action in a child of the test in a mount namespace of its own whose
// /dev is a fresh one, holding /dev/null and, as /dev/log, a datagram socket
// of the test's; the programs the action starts find it there too.
CapturedSystemLog CaptureSystemLog(const std::function<std::string()>& action);

}  // namespace kelvane::testing
