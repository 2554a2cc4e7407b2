#pragma once

#include <cstdint>
#include <string_view>

namespace kelvane {

// The standard printer, one print job at a time: the printer echo starts a
// job when it is switched on and ends it when it is switched off or the
// program ends.
class Printer {
 public:
  virtual ~Printer() = default;
  // Begins a job. A printer that cannot take one fails at the job's first byte.
  virtual void StartJob() = 0;
  // Sends bytes of the job. Error 24 "Device timeout" when the printer cannot
  // be reached or takes nothing for too long, 25 "Device fault" when it gave
  // up on the job, 57 "Device I/O error" for any other failure; the job is
  // over after a failure.
  virtual void Print(std::string_view bytes) = 0;
  // Ends the job: the printer has the whole of it. Error 25 when the printer
  // reports that it could not take the job. Nothing when no job is open, and
  // nothing for a job that had no byte: it never reached the printer.
  virtual void EndJob() = 0;
};

}  // namespace kelvane
