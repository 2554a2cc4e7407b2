/*
 * Sends an error line and an info line to the system log inside a capture and checks the priority,
 * sender and text of each captured message.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/posix/processes/SystemLog.h"
#include "support/SystemLogCapture.h"

namespace kelvane {
namespace {

// <facility * 8 + level>: the user facility (1), at the error (3) or the info
// level (6).
TEST(SendToSystemLog, SendsTheLineAsKelvaneOfTheUserFacilityAtItsLevel) {
  const testing::CapturedSystemLog captured = testing::CaptureSystemLog([] {
    SendToSystemLog(SystemLogLevel::kError, "an error stop");
    SendToSystemLog(SystemLogLevel::kInfo, "a command run");
    // Taken inside the callback, so that it is the id of the process that sent the lines.
    return std::to_string(getpid());
  });
  if (!captured.ran) GTEST_SKIP() << "did not run: no mount namespace of its own here";
  ASSERT_EQ(captured.messages.size(), 2u);
  const std::string sender = " kelvane[" + captured.result + "]: ";
  // 1 * 8 + 3 = 11, and 1 * 8 + 6 = 14 for the second line; what stands between priority and
  // sender is not compared.
  EXPECT_TRUE(captured.messages[0].starts_with("<11>")) << captured.messages[0];
  EXPECT_TRUE(captured.messages[0].ends_with(sender + "an error stop")) << captured.messages[0];
  EXPECT_TRUE(captured.messages[1].starts_with("<14>")) << captured.messages[1];
  EXPECT_TRUE(captured.messages[1].ends_with(sender + "a command run")) << captured.messages[1];
}

}  // namespace
}  // namespace kelvane
