// Runs a program as its child and records how it ended, for a terminal emulator
// that does not always tell (tmux may show a pane dead without its status):
//   exit_recorder <record> <program> [arguments...]
// writes the child's process id to <record>.pid once it runs, and "code N" or
// "signal N" to <record> once it has ended, each file whole (written beside it,
// then renamed). The child gets the signals as the recorder found them; the
// recorder then ignores those a terminal sends its whole session, so that it
// outlives the child.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

void WriteWhole(const std::string& path, const std::string& text) {
  const std::string partial = path + ".partial";
  if (FILE* file = std::fopen(partial.c_str(), "w")) {
    std::fputs(text.c_str(), file);
    std::fclose(file);
    std::rename(partial.c_str(), path.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: exit_recorder <record> <program> [arguments...]\n");
    return 2;
  }
  const std::string record = argv[1];
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  for (const int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) signal(signalNumber, SIG_IGN);
  WriteWhole(record + ".pid", std::to_string(child) + "\n");
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 2;
  }
  WriteWhole(record, WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) + "\n"
                                         : "code " + std::to_string(WEXITSTATUS(status)) + "\n");
  return 0;
}
