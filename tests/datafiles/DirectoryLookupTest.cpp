/*
 * Checks how a name given with backslashes or slashes, in whatever letter case, is matched to an
 * entry on disk. Names go through ResolveName first; LocateFile then yields a status, a directory
 * and an entry name, while FindEntry picks one entry from a directory by the last component alone.
 * The tests create entries by relative names and expect absolute paths, so they depend on the
 * TempDirectory being the current directory while it lives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datafiles/DirectoryLookup.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

using testing::TempDirectory;

namespace fs = std::filesystem;

LocatedFile Locate(const char* name) { return LocateFile(ResolveName(name)); }

TEST(LocateFile, FindsEntriesWithoutRegardToCase) {
  TempDirectory directory;
  fs::create_directory("Board");
  directory.WriteFile("Board/COLORS.CHG", "");
  directory.WriteFile("Board/utils.cnf", "");
  directory.WriteFile("Board/VeryLongName", "");
  const std::string board = (directory.Path() / "Board").string();
  const struct {
    const char* name;
    const char* entry;
  } cases[] = {
      {"board\\colors.chg", "COLORS.CHG"},     {"BOARD\\COLORS.CHG", "COLORS.CHG"},
      {"Board/Colors.Chg", "COLORS.CHG"},      {"board\\UTILS.CNF", "utils.cnf"},
      {"board\\verylongname", "VeryLongName"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const LocatedFile located = Locate(row.name);
    EXPECT_EQ(located.status, LocatedFile::Status::kFound);
    EXPECT_EQ(located.directory, board);
    EXPECT_EQ(located.entryName, row.entry);
  }
}

TEST(LocateFile, KeepsTheNameAsGivenForAFileThatDoesNotExist) {
  TempDirectory directory;
  const LocatedFile located = Locate("colors.chg");
  EXPECT_EQ(located.status, LocatedFile::Status::kMissing);
  EXPECT_EQ(located.Path(), (directory.Path() / "colors.chg").string());
}

// An ordinary file used as a directory ("file\\x") gives the same status as a directory that does
// not exist. A trailing separator or ".." names a directory itself.
TEST(LocateFile, TellsMissingDirectoriesAndDirectoriesApart) {
  TempDirectory directory;
  fs::create_directory("sub");
  directory.WriteFile("file", "");
  EXPECT_EQ(Locate("nodir\\x").status, LocatedFile::Status::kNoDirectory);
  EXPECT_EQ(Locate("file\\x").status, LocatedFile::Status::kNoDirectory);
  EXPECT_EQ(Locate("SUB\\").status, LocatedFile::Status::kDirectory);
  EXPECT_EQ(Locate("sub\\..").status, LocatedFile::Status::kDirectory);
  // An entry that is a directory is found as an entry; opening it is refused.
  EXPECT_EQ(Locate("sub").status, LocatedFile::Status::kFound);
}

TEST(FindEntry, TakesTheUpperCaseSpellingThenTheFirstInByteOrder) {
  TempDirectory directory;
  const std::string here = directory.Path().string();
  for (const char* name : {"colors.chg", "colors.CHG", "COLORS.CHG", "Colors.chg"}) {
    directory.WriteFile(name, "");
  }
  // Each round removes the winner to show who comes next. Upper-case letters sort before
  // lower-case ones in byte order, so "Colors.chg" precedes "colors.CHG", which precedes
  // "colors.chg".
  for (const char* given : {"colors.chg", "Colors.Chg", "COLORS.CHG"}) {
    SCOPED_TRACE(given);
    const PathComponent component = ResolveName(given).components.back();
    EXPECT_EQ(FindEntry(here, component), "COLORS.CHG");
    fs::remove("COLORS.CHG");
    EXPECT_EQ(FindEntry(here, component), "Colors.chg");
    fs::remove("Colors.chg");
    EXPECT_EQ(FindEntry(here, component), "colors.CHG");
    // Puts the two removed entries back, so that the next given spelling again meets all four.
    directory.WriteFile("COLORS.CHG", "");
    directory.WriteFile("Colors.chg", "");
  }
}

}  // namespace
}  // namespace kelvane
