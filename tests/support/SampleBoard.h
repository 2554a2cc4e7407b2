#pragma once

#include <filesystem>

#include "harness/PtyProgram.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {

// A fresh copy of the sample board; its folder comes first on PATH so that its
// `go` stands in for the BBS, as in the demo.
class SampleBoard {
 public:
  SampleBoard() {
    std::filesystem::copy(KELVANE_SOURCE_DIR "/examples/board", directory.Path(),
                          std::filesystem::copy_options::recursive);
  }

  const std::filesystem::path& Path() const { return directory.Path(); }

  PtyOptions Options() const {
    PtyOptions options;
    options.arguments = {KELVANE_BINARY};
    options.workingDirectory = directory.Path();
    options.environment["PATH"] = directory.Path().string() + ":" + options.environment["PATH"];
    return options;
  }

 private:
  TempDirectory directory;
};

}  // namespace kelvane::testing
