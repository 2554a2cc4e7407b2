#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDirectory.h"

namespace kelvane::testing {

// A print scheduler of the test's own: CUPS's cupsd in the foreground, with
// its configuration, spool, logs and socket in a scratch folder, and one raw
// queue, the default one, to a file. The scheduler keeps the bytes of every
// job it was given (PreserveJobFiles), so a test reads a job as the spooler
// had it. Programs reach it through CUPS_SERVER=Server(). It needs cupsd and
// CUPS's client programs (lp, lpadmin); where they are missing or cupsd does
// not start, Available() is false and Why() says what was missing.
class PrivateCups {
 public:
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool Available() const { return why.empty(); }
  const std::string& Why() const { return why; }
  // The scheduler's socket, for CUPS_SERVER.
  std::string Server() const;

  // How many jobs the scheduler has been given, whatever became of them.
  int JobCount() const;
  // The bytes of each job that holds a document, in the order they came.
  std::vector<std::string> JobDocuments() const;
  // How many jobs wait to be printed.
  int PendingJobs() const;

  // The scheduler's log and its queue, for a test's failure message.
  std::string Describe() const;

  // cupsdisable, cupsenable, cupsreject on the queue; false when it failed.
  bool Queue(std::string_view command) const;

 private:
  bool Run(const std::string& commandLine) const;
  std::string Output(const std::string& commandLine) const;
  bool WaitUntilRunning() const;

  TempDirectory directory;
  pid_t scheduler = -1;
  std::string why;
};

}  // namespace kelvane::testing
