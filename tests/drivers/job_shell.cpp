// A shell's job control in miniature, for end-to-end tests of stopping and
// continuing: job_shell <pid file> <program> [arguments...]
// Runs the program as a foreground job of its own process group on its
// standard input's terminal and writes the job's process id to the pid file.
// When the job stops it takes the terminal back, prints "[job stopped]" and
// reads a line from the terminal, as a shell reads "fg"; then it gives the
// terminal to the job again and continues it. It ends with the job's status
// (128 + the signal when a signal ended it).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

void Say(const std::string& text) {
  [[maybe_unused]] const ssize_t written = write(1, text.data(), text.size());
}

void ReadLine() {
  char byte = 0;
  while (read(0, &byte, 1) == 1 && byte != '\n' && byte != '\r') {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: job_shell <pid file> <program> [arguments...]\n");
    return 2;
  }
  // A shell in the background of its own terminal may still move the
  // foreground group.
  signal(SIGTTOU, SIG_IGN);
  const pid_t job = fork();
  if (job < 0) return 2;
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(0, getpid());
    signal(SIGTTOU, SIG_DFL);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  setpgid(job, job);
  tcsetpgrp(0, job);
  const std::string pidFile = argv[1];
  const std::string partial = pidFile + ".partial";
  if (FILE* file = std::fopen(partial.c_str(), "w")) {
    std::fprintf(file, "%d\n", static_cast<int>(job));
    std::fclose(file);
    std::rename(partial.c_str(), pidFile.c_str());
  }
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) return 2;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    if (!WIFSTOPPED(status)) continue;
    tcsetpgrp(0, getpgrp());
    Say("\r\n[job stopped]\r\n");
    ReadLine();
    tcsetpgrp(0, job);
    kill(-job, SIGCONT);
  }
}
