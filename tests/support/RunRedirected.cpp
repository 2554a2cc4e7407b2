/*
 * Runs a program as a child process, with its input in an unlinked scratch file and its output and
 * errors coming through two pipes. The parent starts the watcher thread, gathers both pipes until
 * they end or the deadline passes, joins the watcher, reaps the child, and then reads what is left
 * of the input. Parent and child share one file offset for that input, which is how the leftover
 * is known.
 */
#include "support/RunRedirected.h"

#include "support/TempDirectory.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace kelvane::testing {
namespace {

// The input as a file that nobody else can see, so that the program reads it
// at its own pace and sees its end exactly where the bytes end.
int InputFile(std::string_view input) {
  std::string path;
  const int fd = MakeScratchFile("kelvane-input", path);
  unlink(path.c_str());
  std::size_t written = 0;
  // One write may take fewer bytes than asked, so the rest is offered again until all are in.
  while (written < input.size()) {
    const ssize_t count = write(fd, input.data() + written, input.size() - written);
    if (count < 0) throw std::runtime_error("writing the input failed");
    written += static_cast<std::size_t>(count);
  }
  // The writes left the offset at the end, where the program would find no input.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

bool StillRunning(pid_t pid) {
  // With WNOHANG, waitid also returns 0 when the child has not ended; si_pid, zero in that case,
  // tells the two apart.
  siginfo_t info{};
  // WNOWAIT leaves an ended program to be reaped by the run.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

RedirectedRun RunRedirected(const std::string& program, std::string_view input,
                            const std::filesystem::path& directory,
                            const std::vector<std::string>& environment,
                            std::chrono::seconds deadline) {
  return RunRedirected(
      std::vector<std::string>{program}, input, directory, environment, [](pid_t) {}, deadline);
}

RedirectedRun RunRedirected(const std::vector<std::string>& command, std::string_view input,
                            const std::filesystem::path& directory,
                            const std::vector<std::string>& environment,
                            const std::function<void(pid_t)>& whileRunning,
                            std::chrono::seconds deadline) {
  const int inputFd = InputFile(input);
  int outputPipe[2];
  int errorPipe[2];
  if (pipe2(outputPipe, O_CLOEXEC) != 0 || pipe2(errorPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  // Everything the child needs is made before the fork.
  const std::string directoryText = directory.string();
  std::vector<char*> argv;
  // The pointers refer to the caller's strings, which outlive the fork; execve needs each list to
  // end in a null pointer.
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();
    // The copies made by dup2 do not carry O_CLOEXEC, so descriptors 0 to 2 stay open across
    // execve.
    dup2(inputFd, 0);
    dup2(outputPipe[1], 1);
    dup2(errorPipe[1], 2);
    closefrom(3);
    // The folder is changed first, so a relative program path is resolved from there. Status 126
    // means that this step failed, 127 that execve did.
    if (chdir(directoryText.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held these write ends, the pipes would never report their end and the loop
  // below would run to the deadline.
  close(outputPipe[1]);
  close(errorPipe[1]);
  // The watcher ends before the program is reaped, so that it never acts on a
  // process id that the system may already have given to another process.
  std::thread watcher(whileRunning, pid);

  RedirectedRun run;
  const auto end = std::chrono::steady_clock::now() + deadline;
  pollfd fds[2] = {{outputPipe[0], POLLIN, 0}, {errorPipe[0], POLLIN, 0}};
  std::string* targets[2] = {&run.output, &run.errors};
  int open = 2;
  bool killed = false;
  while (open > 0) {
    // Worked out anew each round, so a program that keeps writing cannot push the deadline back.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int index = 0; index < 2; ++index) {
      // Any event leads to a read, not just POLLIN: a closed pipe may show as a hang-up alone, and
      // the read returning 0 is what ends it. poll ignores entries set to -1.
      if (fds[index].fd < 0 || fds[index].revents == 0) continue;
      char buffer[4096];
      const ssize_t count = read(fds[index].fd, buffer, sizeof buffer);
      if (count > 0) {
        targets[index]->append(buffer, static_cast<std::size_t>(count));
      } else {
        close(fds[index].fd);
        fds[index].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  watcher.join();
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  char chunk[4096];
  ssize_t count = 0;
  // Continues from the shared offset: of 10 bytes with 4 read by the program, the last 6 are found
  // here.
  while ((count = read(inputFd, chunk, sizeof chunk)) > 0) {
    run.inputLeft.append(chunk, static_cast<std::size_t>(count));
  }
  close(inputFd);
  if (killed) {
    run.errors += "\n[the program had not ended after " + std::to_string(deadline.count()) +
                  " s and was killed]\n";
    return run;
  }
  // A program ended by SIGABRT, signal 6, gives 134.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace kelvane::testing
