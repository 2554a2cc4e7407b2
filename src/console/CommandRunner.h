#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/TextScreen.h"

namespace kelvane {

// How a command is started on this host: the interpreter with its arguments and
// the environment, waited for. A seam so that tests can record the calls.
class CommandHost {
 public:
  enum class StartResult { kStarted, kNoMemory, kFailed };
  virtual ~CommandHost() = default;
  virtual StartResult RunAndWait(const std::string& interpreter,
                                 const std::vector<std::string>& arguments) = 0;
};

// Runs command lines through the command interpreter on the same terminal,
// handing the console over to the command and taking it back around it.
class CommandRunner {
 public:
  CommandRunner(TextScreen& screen, Terminal& terminal, CommandHost& host,
                std::vector<std::string> environment);
  // Error 5 for a command over 124 characters (nothing runs) or one that cannot
  // be started, error 7 when the start fails for lack of memory or processes.
  void RunCommandLine(std::string_view command);

 private:
  TextScreen& screen;
  Terminal& terminal;
  CommandHost& host;
  std::vector<std::string> environment;
};

}  // namespace kelvane
