// What reaches the system's log: with --syslog a line per command run, and
// under systemd the one line of an error stop. The runs go on in a mount
// namespace of their own whose /dev is a fresh one, where /dev/log is a socket
// of the test's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support/BoardFixture.h"
#include "support/RunRedirected.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

struct SystemLogged {
  bool ran = false;
  RedirectedRun run;
  // Each message as syslog(3) sent it: <priority>, the time, kelvane[PID]: the text.
  std::vector<std::string> messages;
};

// /dev of the calling process made afresh, with /dev/null and a datagram
// socket as /dev/log; the socket, or -1.
int FreshDevWithLogSocket() {
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("none", "/dev", "tmpfs", 0, "mode=755") != 0 ||
      mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) != 0 || chmod("/dev/null", 0666) != 0) {
    return -1;
  }
  const int socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "/dev/log");
  if (bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
  return socketFd;
}

// The program run in a child of the test that has a /dev of its own; its
// messages are handed back through files, since the child cannot return them.
SystemLogged RunWithSystemLog(const std::vector<std::string>& command, std::string_view input,
                              const BoardFixture& board,
                              const std::vector<std::string>& environment) {
  const TempDirectory results;
  const pid_t child = fork();
  if (child == 0) {
    const int socketFd = FreshDevWithLogSocket();
    if (socketFd < 0) _exit(77);
    const RedirectedRun run =
        RunRedirected(command, input, board.Path(), environment, [](pid_t) {});
    std::string messages;
    char message[4096];
    ssize_t got;
    while ((got = recv(socketFd, message, sizeof message, MSG_DONTWAIT)) > 0) {
      messages.append(message, static_cast<std::size_t>(got)).push_back('\n');
    }
    results.WriteFile("status", std::to_string(run.exitStatus));
    results.WriteFile("output", run.output);
    results.WriteFile("errors", run.errors);
    results.WriteFile("messages", messages);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  SystemLogged logged;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return logged;
  logged.ran = true;
  logged.run.exitStatus = std::stoi(results.ReadFile("status"));
  logged.run.output = results.ReadFile("output");
  logged.run.errors = results.ReadFile("errors");
  const std::string messages = results.ReadFile("messages");
  for (std::size_t start = 0, end; (end = messages.find('\n', start)) != std::string::npos;
       start = end + 1) {
    logged.messages.push_back(messages.substr(start, end - start));
  }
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
  ASSERT_EQ(logged.run.exitStatus, 0) << logged.run.output << logged.run.errors;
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
    ASSERT_EQ(logged.run.exitStatus, 53) << logged.run.output << logged.run.errors;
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
