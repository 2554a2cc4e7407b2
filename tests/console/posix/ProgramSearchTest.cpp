/*
 * ProgramFound is run over a small tree holding an executable, a plain file and a directory, with
 * search paths that place them in reach or out of it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/posix/ProgramSearch.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

TEST(ProgramFound, LooksAlongThePathForAnExecutableFile) {
  const testing::TempDirectory directory;
  namespace fs = std::filesystem;
  const fs::path bin = directory.Path() / "bin";
  fs::create_directory(bin);
  directory.WriteFile("bin/tool", "#!/bin/sh\n");
  fs::permissions(bin / "tool", fs::perms::owner_all);
  directory.WriteFile("bin/notes", "text\n");
  fs::create_directory(bin / "folder");
  // The directory gets execute permission too, so a check of the permission bits alone would
  // accept it.
  fs::permissions(bin / "folder", fs::perms::owner_all);
  directory.WriteFile("here", "#!/bin/sh\n");
  fs::permissions(directory.Path() / "here", fs::perms::owner_all);

  // The missing directory comes first, so finding "tool" proves that the search goes on past an
  // entry that does not exist.
  const std::string path = "/nonexistent:" + bin.string();
  const struct {
    std::string program;
    std::string path;
    bool found;
  } cases[] = {
      {"tool", path, true},
      {"tool", "/nonexistent", false},
      {"notes", path, false},   // not executable
      {"folder", path, false},  // a directory
      {"missing", path, false},
      {(bin / "tool").string(), "", true},  // a slash: that file, PATH aside
      {"bin/tool", "/nonexistent", true},   // relative to the current directory
      {"here", "/nonexistent::", true},     // an empty entry is the current directory
      {"here", "/nonexistent", false},
      {"", path, false},
  };
  // The relative names and the empty path entry come out as expected only while the current
  // directory is the temporary one.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.program + " on " + test.path);
    EXPECT_EQ(ProgramFound(test.program, test.path), test.found);
  }
}

}  // namespace
}  // namespace kelvane
