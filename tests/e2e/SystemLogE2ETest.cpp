// What reaches the system's log: with --syslog a line per command run, and
// under systemd the one line of an error stop. The runs go on where /dev/log
// is a socket of the test's (CaptureSystemLog).
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/BoardFixture.h"
#include "support/RunRedirected.h"
#include "support/SystemLogCapture.h"

namespace kelvane::testing {
namespace {

struct SystemLogged {
  bool ran = false;
  RedirectedRun run;
  std::vector<std::string> messages;
};

// The program run with a system's log of the test's (CaptureSystemLog): its
// exit status, then its standard error, are handed back as the result.
SystemLogged RunWithSystemLog(const std::vector<std::string>& command, std::string_view input,
                              const BoardFixture& board,
                              const std::vector<std::string>& environment) {
  const CapturedSystemLog captured = CaptureSystemLog([&] {
    const RedirectedRun run =
        RunRedirected(command, input, board.Path(), environment, [](pid_t) {});
    return std::to_string(run.exitStatus) + "\n" + run.errors;
  });
  SystemLogged logged{captured.ran, {}, captured.messages};
  if (!captured.ran) return logged;
  const std::size_t end = captured.result.find('\n');
  logged.run.exitStatus = std::stoi(captured.result.substr(0, end));
  logged.run.errors = captured.result.substr(end + 1);
  return logged;
}

// Without INVOCATION_ID, which systemd gives the processes of a unit.
std::vector<std::string> OutsideSystemd(std::vector<std::string> environment) {
  std::erase_if(environment,
                [](const std::string& entry) { return entry.starts_with("INVOCATION_ID="); });
  return environment;
}

TEST(SystemLog, TakesALinePerCommandRunWithSyslog) {
  const BoardFixture board;
  const SystemLogged logged = RunWithSystemLog({KELVANE_BINARY, "--syslog"}, "t\re\r2\r0\rq\r",
                                               board, OutsideSystemd(board.Environment()));
  if (!logged.ran) GTEST_SKIP() << "did not run: no mount namespace of its own here";
  ASSERT_EQ(logged.run.exitStatus, 0) << logged.run.errors;
  ASSERT_EQ(logged.messages.size(), 2u);
  const std::regex info(R"(^<14>.* kelvane\[(\d+)\]: - (\d+) )");
  const std::string lines[] = {"T exit 0 after ", "E2 exit 0 after "};
  for (std::size_t index = 0; index < 2; ++index) {
    SCOPED_TRACE(logged.messages[index]);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(logged.messages[index], match, info));
    EXPECT_EQ(match[1], match[2]) << "the console is the sender";
    EXPECT_EQ(logged.messages[index].substr(static_cast<std::size_t>(match.length(0)),
                                            lines[index].size()),
              lines[index]);
  }
  EXPECT_TRUE(logged.messages[0].ends_with(" s: edit UTILS.CNF"));
  EXPECT_TRUE(logged.messages[1].ends_with(" s: echo two"));
}

// The error stop's line on standard error is gone with the console's screen
// at a unit's next start: the journal keeps it too. Outside systemd standard
// error is where the sysop looks.
TEST(SystemLog, TakesTheLineOfAnErrorStopUnderSystemd) {
  for (const bool underSystemd : {true, false}) {
    SCOPED_TRACE(underSystemd ? "under systemd" : "outside systemd");
    const BoardFixture board;
    board.RemoveFile("COLORS.CHG");
    std::vector<std::string> environment = OutsideSystemd(board.Environment());
    if (underSystemd) environment.push_back("INVOCATION_ID=0123456789abcdef0123456789abcdef");
    const SystemLogged logged = RunWithSystemLog({KELVANE_BINARY}, "", board, environment);
    if (!logged.ran) GTEST_SKIP() << "did not run: no mount namespace of its own here";
    ASSERT_EQ(logged.run.exitStatus, 53) << logged.run.errors;
    ASSERT_TRUE(logged.run.errors.starts_with("kelvane: error 53 (File not found) at "))
        << logged.run.errors;
    if (!underSystemd) {
      EXPECT_TRUE(logged.messages.empty());
      continue;
    }
    ASSERT_EQ(logged.messages.size(), 1u);
    const std::string& message = logged.messages[0];
    EXPECT_TRUE(std::regex_search(message, std::regex(R"(^<11>.* kelvane\[\d+\]: )"))) << message;
    const std::string line = logged.run.errors.substr(0, logged.run.errors.size() - 1);
    EXPECT_TRUE(message.ends_with("]: " + line)) << message << "\n" << line;
  }
}

}  // namespace
}  // namespace kelvane::testing
