#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/KelvaneError.h"
#include "console/hotkeys/Printer.h"

namespace kelvane {

// The standard printer on this host: the print spooler's lp (found on PATH),
// one lp per job. lp is started at the job's first byte, with a pipe as its
// standard input, so a job that prints nothing is no job at all (lp refuses
// an empty one, and the spooler would keep it as cancelled); the job's bytes
// go down the pipe as they come; ending the job closes the pipe and waits for
// lp, which then has the whole job. lp's own messages go to /dev/null, since
// the screen is the program's, and lp runs in a process group of its own, so
// Ctrl-C at the terminal while a command runs does not stop it.
//
// A line of the job ends in CR LF where the echo ends it with a CR alone: the
// spooler's text path takes a lone CR as a return to the start of the same
// line, which would print the whole job over one line. Every other byte goes
// as it is, in code page 437, which a raw queue to a PC printer prints as the
// screen shows it.
//
// How the spooler's failures count:
//   lp cannot be started (not on PATH, not executable, no processes left):
//     24 "Device timeout" at the job's first byte, as a printer that does
//     not answer;
//   lp takes no byte for `timeout`, or does not end within `timeout` of the
//     job's end: 24 "Device timeout" (lp is stopped);
//   lp went away before the job was complete (the pipe broke), or ended with
//     a failure status (the spooler refused the job): 25 "Device fault";
//   any other failure to write the pipe: 57 "Device I/O error".
// 27 "Out of paper" is never raised: the spooler queues the job and cannot
// tell. Broken pipes show up as failed writes because the program ignores
// SIGPIPE. A termination ends a wait for lp at once: a write gives way to it
// (TerminationRequested), and the job's end closes the pipe without waiting,
// leaving lp to finish the job.
class LpPrinter final : public Printer {
 public:
  static constexpr std::chrono::milliseconds kTimeout{30000};

  explicit LpPrinter(std::string program = "lp", std::chrono::milliseconds timeout = kTimeout);
  // An open job ends without any report.
  ~LpPrinter() override;
  LpPrinter(const LpPrinter&) = delete;
  LpPrinter& operator=(const LpPrinter&) = delete;

  void StartJob() override;
  void Print(std::string_view bytes) override;
  void EndJob() override;

 private:
  enum class JobEnd { kDone, kRefused, kTimedOut };
  // Starts lp for the job's first byte; false when it cannot be started.
  bool StartLp();
  void Send(std::string_view bytes);
  // Closes the pipe and waits for lp up to the timeout, then stops it.
  JobEnd CloseAndReap();
  [[noreturn]] void Fail(MessageKey error);

  std::string program;
  std::chrono::milliseconds timeout;
  pid_t child = -1;
  int pipeFd = -1;
  // A job has been started and not ended; lp runs once it has had a byte.
  bool jobOpen = false;
};

}  // namespace kelvane
