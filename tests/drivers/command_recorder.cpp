// A stand-in command interpreter. It writes what it was started with to the
// file that KELVANE_RECORD names, as lines:
//   arg <argument>            every argument, argv[0] first
//   env <entry>               every environment entry, in order
//   signal <name> default|ignored|caught   for SIGINT, SIGQUIT, SIGPIPE and SIGXFSZ
//   foreground yes|no         whether its process group is the foreground
//                             group of its standard input's terminal
// With KELVANE_RECORD_OUTPUT set it also prints that text on standard output
// (the C escapes \n, \r and \e understood), as a command's own output.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

const char* Disposition(int signalNumber) {
  struct sigaction current {};
  sigaction(signalNumber, nullptr, &current);
  if (current.sa_handler == SIG_DFL) return "default";
  if (current.sa_handler == SIG_IGN) return "ignored";
  return "caught";
}

std::string Unescape(const char* text) {
  std::string bytes;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at != '\\' || at[1] == '\0') {
      bytes += *at;
      continue;
    }
    ++at;
    bytes += *at == 'n' ? '\n' : *at == 'r' ? '\r' : *at == 'e' ? '\x1b' : *at;
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* output = std::getenv("KELVANE_RECORD_OUTPUT")) {
    const std::string bytes = Unescape(output);
    if (write(1, bytes.data(), bytes.size()) < 0) return 3;
  }
  const char* recordPath = std::getenv("KELVANE_RECORD");
  if (recordPath == nullptr) return 2;
  std::FILE* record = std::fopen(recordPath, "a");
  if (record == nullptr) return 2;
  for (int index = 0; index < argc; ++index) std::fprintf(record, "arg %s\n", argv[index]);
  for (char** entry = environ; *entry != nullptr; ++entry) std::fprintf(record, "env %s\n", *entry);
  std::fprintf(record, "signal SIGINT %s\n", Disposition(SIGINT));
  std::fprintf(record, "signal SIGQUIT %s\n", Disposition(SIGQUIT));
  std::fprintf(record, "signal SIGPIPE %s\n", Disposition(SIGPIPE));
  std::fprintf(record, "signal SIGXFSZ %s\n", Disposition(SIGXFSZ));
  std::fprintf(record, "foreground %s\n", tcgetpgrp(0) == getpgrp() ? "yes" : "no");
  std::fclose(record);
  return 0;
}
