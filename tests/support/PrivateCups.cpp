/*
 * Runs a separate cupsd under a directory of its own, with one raw queue that prints to a file
 * there. The constructor checks the programs, writes the configuration, forks the scheduler, waits
 * until it answers and then makes the queue; a step that fails leaves its reason in why. Later
 * commands go through the shell with CUPS_SERVER set to the private socket, and the printed
 * documents are read back from the spool.
 */
#include "support/PrivateCups.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace kelvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kQueue = "kelvane-raw";

bool Executable(const fs::path& program) { return access(program.c_str(), X_OK) == 0; }

// lpstat -o prints a line per job, so the line feeds give the number of jobs, and empty output
// gives 0.
int Lines(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

PrivateCups::PrivateCups() {
  for (const char* program : {"/usr/sbin/cupsd", "/usr/bin/lp", "/usr/sbin/lpadmin",
                              "/usr/bin/lpstat", "/usr/sbin/cupsdisable"}) {
    if (!Executable(program)) {
      why = std::string(program) + " is missing (Debian packages cups and cups-client)";
      return;
    }
  }
  const fs::path& root = directory.Path();
  // The scheduler runs its helpers as the lp user, who must reach the spool.
  chmod(root.c_str(), 0755);
  for (const char* folder : {"spool", "cache", "state", "tmp", "log", "etc", "out"}) {
    fs::create_directory(root / folder);
  }
  // Lets a helper running as another user create the printed file here. The mode is set separately
  // because the umask cuts the one given at creation.
  fs::permissions(root / "out", fs::perms::all);
  // PreserveJobFiles keeps the documents that JobDocuments reads, and PreserveJobHistory keeps
  // finished jobs in JobCount. Without authentication, lpadmin can run with no password prompt.
  directory.WriteFile("cupsd.conf", "Listen " + Server() +
                                        "\nLogLevel info\nWebInterface No\nBrowsing Off\n"
                                        "PreserveJobFiles Yes\nPreserveJobHistory Yes\n"
                                        "DefaultAuthType None\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                        "  </Limit>\n</Policy>\n");
  const std::string at = root.string() + "/";
  // FileDevice must be on for the scheduler to accept the file: address of the queue made below.
  directory.WriteFile("cups-files.conf",
                      "ServerRoot " + at + "etc\nRequestRoot " + at + "spool\nCacheDir " + at +
                          "cache\nStateDir " + at + "state\nTempDir " + at + "tmp\nErrorLog " +
                          at + "log/error_log\nAccessLog " + at + "log/access_log\nPageLog " + at +
                          "log/page_log\nPrintcap " + at + "printcap\nFileDevice Yes\n");
  // Both strings are built before the fork, which leaves the child nothing to do but execl and
  // _exit.
  const std::string config = (root / "cupsd.conf").string();
  const std::string files = (root / "cups-files.conf").string();
  scheduler = fork();
  if (scheduler == 0) {
    // With -f cupsd stays in the foreground, so the forked process remains the scheduler that the
    // destructor signals and waits for.
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", config.c_str(), "-s", files.c_str(), nullptr);
    // Reached when execl fails; _exit skips the exit handlers and buffered output copied from the
    // parent.
    _exit(127);
  }
  if (scheduler < 0 || !WaitUntilRunning()) {
    why = "cupsd did not start (see " + at + "log/error_log)";
    return;
  }
  // After -p, the -E option enables the queue and has it accept jobs. The second command makes it
  // the default, for jobs sent without a destination.
  if (!Run("lpadmin -p " + std::string(kQueue) + " -E -v file://" + at + "out/printed -m raw") ||
      !Run("lpadmin -d " + std::string(kQueue))) {
    why = "lpadmin could not make the raw queue";
  }
}

PrivateCups::~PrivateCups() {
  // A failed fork leaves -1 here, and kill with -1 would signal every process this user may
  // signal.
  if (scheduler <= 0) return;
  kill(scheduler, SIGTERM);
  waitpid(scheduler, nullptr, 0);
}

std::string PrivateCups::Server() const { return (directory.Path() / "cups.sock").string(); }

bool PrivateCups::WaitUntilRunning() const {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    // The socket's presence is tested first, which spares starting lpstat while there is nothing
    // to connect to.
    if (fs::exists(Server()) && Output("lpstat -r").find("is running") != std::string::npos) {
      return true;
    }
    // WNOHANG gives 0 while the scheduler runs and its process number once it has ended, so an
    // early exit is noticed without waiting out the ten seconds.
    if (waitpid(scheduler, nullptr, WNOHANG) == scheduler) return false;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// The assignment before the command holds for one simple command, so a second one after a
// semicolon or a pipe would not get it.
bool PrivateCups::Run(const std::string& commandLine) const {
  return std::system(("CUPS_SERVER=" + Server() + " " + commandLine + " >/dev/null 2>&1").c_str()) ==
         0;
}

std::string PrivateCups::Output(const std::string& commandLine) const {
  const std::string line = "CUPS_SERVER=" + Server() + " " + commandLine + " 2>/dev/null";
  // pclose as the deleter closes the pipe and waits for the command on every return; it is not
  // called for a null pipe, which yields empty text.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(line.c_str(), "r"), pclose);
  std::string text;
  if (!pipe) return text;
  std::array<char, 512> block{};
  for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), pipe.get())) > 0;) {
    text.append(block.data(), got);
  }
  return text;
}

int PrivateCups::JobCount() const { return Lines(Output("lpstat -W all -o")); }

std::vector<std::string> PrivateCups::JobDocuments() const {
  std::vector<fs::path> documents;
  for (const auto& entry : fs::directory_iterator(directory.Path() / "spool")) {
    const std::string name = entry.path().filename().string();
    // The spool names a job's first document like d00001-001; control files begin with c and are
    // passed over.
    if (name.front() == 'd' && name.ends_with("-001")) documents.push_back(entry.path());
  }
  // Directory order is unspecified, while the zero-padded job numbers make name order follow job
  // order.
  std::sort(documents.begin(), documents.end());
  std::vector<std::string> bytes;
  for (const fs::path& document : documents) {
    bytes.push_back(directory.ReadFile((fs::path("spool") / document.filename()).string()));
  }
  return bytes;
}

int PrivateCups::PendingJobs() const { return Lines(Output("lpstat -W not-completed -o")); }

std::string PrivateCups::Describe() const {
  return "scheduler log:\n" + directory.ReadFile("log/error_log") + "jobs:\n" +
         Output("lpstat -W all -o");
}

// The queue's name is added as the last argument: "cupsdisable" runs as "cupsdisable kelvane-raw".
bool PrivateCups::Queue(std::string_view command) const {
  return Run(std::string(command) + " " + std::string(kQueue));
}

}  // namespace kelvane::testing
