#pragma once

#include <string_view>

namespace kelvane {

enum class SystemLogLevel { kError, kInfo };

// Sends one line to the system's log through syslog(3), as kelvane[PID] of
// the user facility: under systemd journald takes it into the journal, with
// the unit's name.
void SendToSystemLog(SystemLogLevel level, std::string_view line);

// Whether the program runs as a systemd unit, whose journal keeps what the
// console's screen loses with the next start: systemd names each run of a
// unit to its processes (INVOCATION_ID).
bool RunsUnderSystemd();

}  // namespace kelvane
