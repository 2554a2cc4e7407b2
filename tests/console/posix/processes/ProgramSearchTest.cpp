/*
 * Checks how a program name is turned into the path of an executable file. FindProgram gets the
 * name and a colon-separated list of directories; ProgramLookupOf takes an environment and gives
 * back a callable that searches by its PATH. Both run against real files in a temporary directory,
 * and nullopt means that nothing was found.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "console/posix/processes/ProgramSearch.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

TEST(FindProgram, LooksAlongThePathForAnExecutableFile) {
  const testing::TempDirectory directory;
  namespace fs = std::filesystem;
  const fs::path bin = directory.Path() / "bin";
  fs::create_directory(bin);
  directory.WriteFile("bin/tool", "#!/bin/sh\n");
  fs::permissions(bin / "tool", fs::perms::owner_all);
  directory.WriteFile("bin/notes", "text\n");
  fs::create_directory(bin / "folder");
  // The execute bit on a directory means search permission, so a check of permissions alone would
  // accept this folder as a program.
  fs::permissions(bin / "folder", fs::perms::owner_all);
  // Lies outside bin, so it can be found only through the current directory; the relative cases
  // need the temporary directory to be that.
  directory.WriteFile("here", "#!/bin/sh\n");
  fs::permissions(directory.Path() / "here", fs::perms::owner_all);

  // The first entry does not exist, so the search has to go on past it to reach bin.
  const std::string path = "/nonexistent:" + bin.string();
  const struct {
    std::string program;
    std::string path;
    std::optional<std::string> found;
  } cases[] = {
      {"tool", path, (bin / "tool").string()},
      {"tool", "/nonexistent", std::nullopt},
      {"notes", path, std::nullopt},   // not executable
      {"folder", path, std::nullopt},  // a directory
      {"missing", path, std::nullopt},
      {(bin / "tool").string(), "", (bin / "tool").string()},  // a slash: that file, PATH aside
      {"bin/tool", "/nonexistent", "bin/tool"},                // relative to the current directory
      {"here", "/nonexistent::", "./here"},  // an empty entry is the current directory
      {"here", "/nonexistent", std::nullopt},
      {"", path, std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.program + " on " + test.path);
    EXPECT_EQ(FindProgram(test.program, test.path), test.found);
  }
}

// The run's environment decides where programs are looked for.
TEST(ProgramLookupOf, SearchesThePathOfTheEnvironment) {
  const testing::TempDirectory directory;
  namespace fs = std::filesystem;
  directory.WriteFile("tool", "#!/bin/sh\n");
  fs::permissions(directory.Path() / "tool", fs::perms::owner_all);
  const std::string tool = (directory.Path() / "tool").string();
  EXPECT_EQ(ProgramLookupOf({"HOME=/", "PATH=/nonexistent:" + directory.Path().string()})("tool"),
            tool);
  // The file still exists, but a PATH that is set is not supplemented by other places.
  EXPECT_EQ(ProgramLookupOf({"PATH=/nonexistent"})("tool"), std::nullopt);
  // Without PATH: the default search path, which has sh.
  EXPECT_NE(ProgramLookupOf({"HOME=/"})("sh"), std::nullopt);
}

}  // namespace
}  // namespace kelvane
