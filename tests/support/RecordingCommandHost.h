#pragma once

#include <functional>
#include <vector>

#include "console/process/CommandRunner.h"

namespace kelvane::testing {

// A command host that starts nothing: it records every call, runs an optional
// check while "the command runs", and answers with a chosen start result.
class RecordingCommandHost : public CommandHost {
 public:
  using Call = CommandToRun;

  StartResult RunAndWait(const CommandToRun& command) override {
    calls.push_back(command);
    if (whileRunning) whileRunning();
    return result;
  }

  StartResult result = StartResult::kStarted;
  std::function<void()> whileRunning;
  std::vector<Call> calls;
};

}  // namespace kelvane::testing
