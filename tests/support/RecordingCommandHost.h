#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/process/CommandRunner.h"

namespace kelvane::testing {

// A command host that starts nothing: it records every call, runs an optional
// check while "the command runs", and answers with a chosen start result.
class RecordingCommandHost : public CommandHost {
 public:
  struct Call {
    std::string interpreter;
    std::vector<std::string> arguments;
  };

  StartResult RunAndWait(const std::string& interpreter,
                         const std::vector<std::string>& arguments) override {
    calls.push_back({interpreter, arguments});
    if (whileRunning) whileRunning();
    return result;
  }

  StartResult result = StartResult::kStarted;
  std::function<void()> whileRunning;
  std::vector<Call> calls;
};

}  // namespace kelvane::testing
