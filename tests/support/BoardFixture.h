#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDirectory.h"

namespace kelvane::testing {

// The four files of a board, in the form the DOS-era tools write them (CR LF
// line ends). The defaults make a board that starts straight into the prompt.
struct BoardFiles {
  std::string extfiles = "echo one\r\necho two\r\necho three\r\n";
  std::string kelvane =
      "YES\r\nCOM1\r\n38400\r\nNIGHTOWL\r\nANSI\r\necho after\r\nedit UTILS.CNF\r\n";
  std::string colors = " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n";
  std::string utils = "Night Owl\r\n";
};

// A fresh board directory (the current directory for the test's life) with the
// four files and a recording stand-in for the command interpreter, meant to be
// set as COMSPEC. The interpreter notes every call in a log, one argument list
// per call; it runs the command too (through /bin/sh) when the environment
// holds KELVANE_TEST_RUN_COMMANDS=1, and otherwise runs nothing.
class BoardFixture {
 public:
  explicit BoardFixture(const BoardFiles& files = {});

  const std::filesystem::path& Path() const { return directory.Path(); }
  void WriteFile(std::string_view name, std::string_view bytes) const;
  std::string ReadFile(std::string_view name) const;
  void RemoveFile(std::string_view name) const;

  std::filesystem::path InterpreterPath() const;
  // The environment for the program: this process's own, with COMSPEC set to
  // the recording interpreter, plus the extra entries given ("NAME=value"),
  // each in place of this process's own entry of that name.
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;
  // The calls the interpreter has seen so far, in order, each its arguments:
  // {"-c", "go NIGHTOWL"} for a command line, {} for the interactive shell.
  std::vector<std::vector<std::string>> RecordedCalls() const;

 private:
  TempDirectory directory;
};

}  // namespace kelvane::testing
