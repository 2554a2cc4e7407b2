#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/KelvaneError.h"
#include "console/hotkeys/Printer.h"

namespace kelvane::testing {

// A printer that keeps its jobs: the finished ones, and the one open now.
// failWith makes the next Print fail with that error, ending the job.
class RecordingPrinter final : public Printer {
 public:
  void StartJob() override {
    open = true;
    current.clear();
    ++starts;
  }
  void Print(std::string_view bytes) override {
    if (failWith) {
      open = false;
      RaiseError(*failWith);
    }
    if (open) current += bytes;
  }
  void EndJob() override {
    if (!open) return;
    open = false;
    jobs.push_back(current);
  }

  std::vector<std::string> jobs;
  std::string current;
  bool open = false;
  int starts = 0;
  std::optional<MessageKey> failWith;
};

}  // namespace kelvane::testing
