/*
 * A table of finished command runs is formatted by CommandLogLine at one fixed local time and
 * compared with the exact text, so a change to spacing, precision or escaping shows up here.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "console/posix/CommandLog.h"

namespace kelvane {
namespace {

std::tm At(int hour, int minute, int second) {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 11 is December. The offset of 3600 seconds is
  // what the lines show as +0100.
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 23;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_gmtoff = 3600;
  return local;
}

// Builds a wait status as the system lays it out: the exit code sits above the low byte, so code 3
// becomes 768. A bare signal number in the low bits, like SIGINT in the table, means death by that
// signal.
int ExitStatus(int code) { return code << 8; }

TEST(CommandLogLine, SaysWhenHowItEndedHowLongThenTheCommandOnOneLine) {
  using std::chrono::milliseconds;
  const struct {
    const char* name;
    CommandRun run;
    std::string line;
  } cases[] = {
      {"a clean exit",
       {{}, "go NIGHTOWL", 0, ExitStatus(0), milliseconds(12345)},
       "2026-12-23 21:05:07 +0100 exit 0 after 12.345 s: go NIGHTOWL\n"},
      {"a failing exit",
       {{}, "false", 0, ExitStatus(3), milliseconds(1)},
       "2026-12-23 21:05:07 +0100 exit 3 after 0.001 s: false\n"},
      {"a signal",
       {{}, "edit UTILS.CNF", 0, SIGINT, milliseconds(502)},
       "2026-12-23 21:05:07 +0100 signal 2 (SIGINT) after 0.502 s: edit UTILS.CNF\n"},
      {"no start",
       {{}, "go NIGHTOWL", ENOENT, 0, milliseconds(0)},
       "2026-12-23 21:05:07 +0100 not started (No such file or directory) after 0.000 s: go "
       "NIGHTOWL\n"},
      // Line ends, tabs, backslashes and code page 437 bytes cannot cut or
      // garble a line.
      {"bytes written as codes",
       {{}, "a\tb\r\nc\\d \xDB", 0, ExitStatus(0), milliseconds(61001)},
       "2026-12-23 21:05:07 +0100 exit 0 after 61.001 s: a\\x09b\\x0D\\x0Ac\\x5Cd \\xDB\n"},
  };
  // Times are whole milliseconds printed with three decimals, so 12345 gives 12.345 and 1 gives
  // 0.001.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(CommandLogLine(test.run, At(21, 5, 7)), test.line);
  }
}

}  // namespace
}  // namespace kelvane
