#pragma once

#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "console/CommandRunner.h"

namespace kelvane::testing {

// A command host that starts nothing: it records every call, with whether the
// program ignored SIGINT and SIGQUIT at that moment, runs an optional check
// while "the command runs", and answers with a chosen start result.
class RecordingCommandHost : public CommandHost {
 public:
  struct Call {
    std::string interpreter;
    std::vector<std::string> arguments;
    bool interruptIgnored = false;
    bool quitIgnored = false;
  };

  StartResult RunAndWait(const std::string& interpreter,
                         const std::vector<std::string>& arguments) override {
    calls.push_back({interpreter, arguments, Ignored(SIGINT), Ignored(SIGQUIT)});
    if (whileRunning) whileRunning();
    return result;
  }

  StartResult result = StartResult::kStarted;
  std::function<void()> whileRunning;
  std::vector<Call> calls;

 private:
  static bool Ignored(int signalNumber) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_IGN;
  }
};

}  // namespace kelvane::testing
