#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDirectory.h"

namespace kelvane::testing {

// A stand-in for the print spooler's lp: a script named lp in a directory of
// its own, to be put first on PATH (or named directly).
class StandInLp {
 public:
  enum class Behaviour {
    // Keeps every job it receives, one file per job once the job is complete.
    kRecords,
    // Ends at once with status 1, reading nothing.
    kExitsAtOnce,
    // Reads the whole job, then ends with status 1: the spooler refused it.
    kRefusesAtEnd,
    // Reads nothing and never ends by itself.
    kNeverReads,
  };

  explicit StandInLp(Behaviour behaviour);

  const std::filesystem::path& Directory() const { return directory.Path(); }
  std::filesystem::path Program() const { return Directory() / "lp"; }
  // PATH with the stand-in's directory first.
  std::string SearchPath() const;
  // The complete jobs so far, in the order they came.
  std::vector<std::string> Jobs() const;
  // Whether lp has been started at all.
  bool Started() const;

 private:
  TempDirectory directory;
};

}  // namespace kelvane::testing
