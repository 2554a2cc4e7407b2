#pragma once

#include <set>
#include <string>
#include <vector>

#include "control/check/BoardCheckHost.h"
#include "control/check/FileChecks.h"
#include "datafiles/FileChannels.h"
#include "support/BoardFixture.h"

namespace kelvane::testing {

// The board check in the test's own process, on a board in a fresh directory
// (the current one) and a host that shows bytes as they are and finds only the
// programs it is given: by name on PATH, or by a path with a slash.
struct BoardCheckFixture {
  explicit BoardCheckFixture(const BoardFiles& boardFiles = {},
                             std::set<std::string> programs = {"go", "edit", "echo", "/bin/sh"});
  BoardCheckFixture(const BoardCheckFixture&) = delete;
  BoardCheckFixture& operator=(const BoardCheckFixture&) = delete;

  // The problems as the report prints them, a line each, in the order they
  // were found (or, after InRunOrder, in run order).
  std::vector<std::string> ProblemLines() const;

  BoardFixture board;
  std::set<std::string> found;
  FileChannels files;
  BoardCheckHost host;
  BoardCheckContext check;
};

}  // namespace kelvane::testing
