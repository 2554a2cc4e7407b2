/*
 * Captures syslog traffic by forking a child that swaps /dev for a private one, runs the action
 * and drains the socket bound at /dev/log. The result and the messages cross to the parent through
 * two files in a scratch directory made before the fork; the parent reads them after waitpid, and
 * only when the child exited with status 0.
 */
#include "support/SystemLogCapture.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

// /dev of the calling process made afresh, with /dev/null and a datagram
// socket as /dev/log; the socket, or -1.
int FreshDevWithLogSocket() {
  // The namespace has to come first, and marking / private keeps the new tmpfs from propagating to
  // mounts outside it. The chmod repeats 0666 because mknod applies the umask: 022 would leave
  // 0644.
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

}  // namespace

CapturedSystemLog CaptureSystemLog(const std::function<std::string()>& action) {
  // The child hands its findings back through files.
  const TempDirectory handedBack;
  const pid_t child = fork();
  if (child == 0) {
    const int socketFd = FreshDevWithLogSocket();
    if (socketFd < 0) _exit(77);
    handedBack.WriteFile("result", action());
    std::string messages;
    char message[4096];
    ssize_t got;
    // MSG_DONTWAIT ends the loop with an error once the queue is empty, instead of blocking for
    // another message.
    while ((got = recv(socketFd, message, sizeof message, MSG_DONTWAIT)) > 0) {
      messages.append(message, static_cast<std::size_t>(got)).push_back('\n');
    }
    handedBack.WriteFile("messages", messages);
    // _exit runs no destructors, so the child's handedBack does not remove the files before the
    // parent reads them.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  CapturedSystemLog captured;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return captured;
  captured.ran = true;
  captured.result = handedBack.ReadFile("result");
  const std::string messages = handedBack.ReadFile("messages");
  for (std::size_t start = 0, end; (end = messages.find('\n', start)) != std::string::npos;
       start = end + 1) {
    captured.messages.push_back(messages.substr(start, end - start));
  }
  return captured;
}

}  // namespace kelvane::testing
