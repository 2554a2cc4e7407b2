/*
 * Checks how file names with drive letters, either kind of slash, mixed case and wildcards turn
 * into lists of components. ResolveName does the whole job at once, while ResolveNameForOpen may
 * leave the current directory pending until TakeCurrentDirectory adds it; both routes must end in
 * the same path. CaseFreePath joins the components to make them comparable. CaseFreeForm and
 * WildcardMatches are tested on plain strings. Several tests depend on the current directory of
 * the process, which one of them removes and must replace before it ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/ChannelTestSupport.h"
#include "datafiles/NameResolution.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

using testing::RaisedError;
using testing::TempDirectory;

namespace fs = std::filesystem;

// The components of a resolved name as a path, case-free forms for the
// components of the name itself.
std::string CaseFreePath(const ResolvedName& resolved) {
  std::string path;
  // Components from the current directory keep their real spelling, since its path may hold
  // lower-case letters; only those of the name are compared in upper case. No components at all
  // means the root, hence "/" for an empty path.
  for (const PathComponent& component : resolved.components) {
    path += '/';
    path += component.fromCurrentDirectory ? component.given : component.caseFree;
  }
  return path.empty() ? "/" : path;
}

TEST(ResolveName, PutsTheCurrentDirectoryBeforeARelativeName) {
  TempDirectory directory;
  const std::string current = fs::current_path().string();
  // Drive letters vanish, both slashes separate, and doubled separators count once. For "..\\file"
  // the last component of the current directory goes: with /tmp/x, rfind finds the slash at 4,
  // leaving /tmp and so /tmp/FILE.
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"colors.chg", current + "/COLORS.CHG"},
      {"C:colors.chg", current + "/COLORS.CHG"},
      {"z:Sub\\File.Txt", current + "/SUB/FILE.TXT"},
      {"sub/./file", current + "/SUB/FILE"},
      {"sub\\..\\file", current + "/FILE"},
      {"..\\file", current.substr(0, current.rfind('/')) + "/FILE"},
      {"a\\\\b", current + "/A/B"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const ResolvedName resolved = ResolveName(row.name);
    EXPECT_EQ(CaseFreePath(resolved), row.path);
    EXPECT_FALSE(resolved.namesDirectory);
  }
  // The name as given is kept for creating new files.
  EXPECT_EQ(ResolveName("Sub\\File.Txt").components.back().given, "File.Txt");
}

TEST(ResolveNameForOpen, LeavesTheCurrentDirectoryForLaterWhereTheNameMayBeOpenedDirectly) {
  TempDirectory directory;
  const std::string current = fs::current_path().string();
  // An empty upperCase means no direct path is offered: the name has several components, a
  // wildcard, or does not leave the directory pending. "verylongname" stays without a dot here,
  // although its case-free form is VERYLONG.NAME.
  const struct {
    const char* name;
    const char* upperCase;
    bool pending;
  } cases[] = {
      {"colors.chg", "COLORS.CHG", true},
      {"c:utils.cnf", "UTILS.CNF", true},
      {"C:Sub\\File.Txt", "", true},
      {"\\tmp\\Sub/x", "", false},
      {"z:/x", "", false},
      {"verylongname", "VERYLONGNAME", true},
      {"sub/./file", "", false},
      {"sub\\..\\file", "", false},
      {"a\\\\b", "", false},
      {"sub\\", "", false},
      {"*.chg", "", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Not const, because TakeCurrentDirectory completes this same object in place.
    ResolvedName resolved = ResolveNameForOpen(row.name);
    EXPECT_EQ(resolved.upperCasePath, row.upperCase);
    EXPECT_EQ(resolved.currentDirectoryPending, row.pending);
    // Once the current directory is taken it is the name ResolveName gives.
    TakeCurrentDirectory(resolved);
    EXPECT_FALSE(resolved.currentDirectoryPending);
    EXPECT_EQ(CaseFreePath(resolved), CaseFreePath(ResolveName(row.name)));
  }
}

TEST(ResolveName, TakesANameFromTheRootAfterASeparator) {
  // A ".." at the root stays at the root, so "c:\\..\\..\\x" is /X. A trailing separator or a
  // final ".." marks the name as that of a directory.
  const struct {
    const char* name;
    const char* path;
    bool namesDirectory;
  } cases[] = {
      {"\\tmp\\colors.chg", "/TMP/COLORS.CHG", false},
      {"C:/tmp/colors.chg", "/TMP/COLORS.CHG", false},
      {"c:\\..\\..\\x", "/X", false},
      {"\\", "/", true},
      {"/tmp/", "/TMP", true},
      {"/tmp/..", "/", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const ResolvedName resolved = ResolveName(row.name);
    EXPECT_EQ(CaseFreePath(resolved), row.path);
    EXPECT_EQ(resolved.namesDirectory, row.namesDirectory);
  }
}

TEST(ResolveName, InsertsADotBeforeTheNinthCharacterOfABaseName) {
  // Of the twelve letters in "verylongname" the first eight form the base and NAME the extension,
  // which may be longer than three characters. A name that already has a dot after a longer base
  // is refused, as is one with two dots. An empty base, as in ".profile", is accepted.
  const struct {
    const char* name;
    const char* caseFree;  // nullptr: error 64
  } cases[] = {
      {"\\extfiles.cnf", "EXTFILES.CNF"},
      {"\\verylongname", "VERYLONG.NAME"},
      {"\\abcdefghijklmnopqrstu", "ABCDEFGH.IJKLMNOPQRSTU"},
      {"\\abcdefgh.", "ABCDEFGH."},
      {"\\.profile", ".PROFILE"},
      {"\\verylongname.txt", nullptr},
      {"\\a.b.c", nullptr},
      {"\\...", nullptr},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    if (row.caseFree == nullptr) {
      EXPECT_EQ(RaisedError([&] { ResolveName(row.name); }), errors::kBadFileName);
    } else {
      EXPECT_EQ(ResolveName(row.name).components.back().caseFree, row.caseFree);
    }
  }
}

TEST(ResolveName, RefusesCharactersThatNamesCannotHold) {
  for (const char c : std::string("\"+,:;<=>[]|\x01\x1F\x7F\x80\xFF")) {
    // The character sits inside a component after a leading separator, so the colon is tested as
    // part of a name and not as the end of a drive prefix.
    const std::string name = std::string("\\a") + c + "b";
    // Going through unsigned char makes the last two show as 128 and 255 even where char is
    // signed.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
    EXPECT_EQ(RaisedError([&] { ResolveName(name); }), errors::kBadFileName);
  }
  EXPECT_EQ(RaisedError([&] { ResolveName("\\a b!#$%&'()-@^_`{}~"); }), 0);
}

TEST(ResolveName, NotesWildcardsInTheLastComponent) {
  EXPECT_TRUE(ResolveName("\\tmp\\*.chg").lastHasWildcard);
  EXPECT_TRUE(ResolveName("\\tmp\\colors.ch?").lastHasWildcard);
  EXPECT_FALSE(ResolveName("\\tm?\\colors.chg").lastHasWildcard);
  // The star is the ninth character, so the dot goes in before it and the pattern asks for base
  // VERYLONG with any extension.
  EXPECT_EQ(ResolveName("\\verylong*").components.back().caseFree, "VERYLONG.*");
}

TEST(ResolveName, LimitsTheNameTo128CharactersCountingInsertedDots) {
  // Starting from one character, fourteen rounds of nine give 127, and a single x fills up to 128.
  // The components have at most eight letters, so no dot is inserted to disturb the count.
  std::string exactly128 = "\\";
  while (exactly128.size() + 9 <= 127) exactly128 += "abcdefgh\\";
  exactly128 += std::string(128 - exactly128.size(), 'x');
  ASSERT_EQ(exactly128.size(), 128u);
  EXPECT_EQ(RaisedError([&] { ResolveName(exactly128); }), 0);
  EXPECT_EQ(RaisedError([&] { ResolveName(exactly128 + "y"); }), errors::kBadFileName);
  // 120 characters, but every nine-letter component gains a dot.
  std::string dotted;
  while (dotted.size() < 120) dotted += "\\abcdefghi";
  // Twelve components of ten characters make 120; twelve inserted dots bring that to 132, over the
  // limit.
  EXPECT_EQ(RaisedError([&] { ResolveName(dotted); }), errors::kBadFileName);
  // The current directory does not count, however deep.
  TempDirectory directory;
  std::string deep = "d";
  // The directory's relative path alone is 541 characters long, well past 128, while the name
  // opened from it counts 101 with its dot.
  for (int i = 0; i < 20; ++i) deep += "/directory-with-a-long-name";
  fs::create_directories(deep);
  fs::current_path(deep);
  EXPECT_EQ(RaisedError([&] { ResolveName(std::string(100, 'n')); }), 0);
}

TEST(ResolveName, ADriveWithoutACurrentDirectoryIsUnavailable) {
  TempDirectory directory;
  EXPECT_EQ(RaisedError([&] { ResolveName("1:file"); }), errors::kDeviceUnavailable);
  EXPECT_EQ(RaisedError([&] { ResolveName("::file"); }), errors::kDeviceUnavailable);
  fs::create_directory("gone");
  fs::current_path("gone");
  // With the current directory deleted, the system can no longer report its path. Names that need
  // it fail, with or without a drive, while "C:\\file" starts at the root and still resolves.
  fs::remove(fs::current_path());
  EXPECT_EQ(RaisedError([&] { ResolveName("file"); }), errors::kDeviceUnavailable);
  EXPECT_EQ(RaisedError([&] { ResolveName("C:file"); }), errors::kDeviceUnavailable);
  EXPECT_EQ(RaisedError([&] { ResolveName("C:\\file"); }), 0);
  // Restores a directory that exists; otherwise fs::current_path() would throw in whichever test
  // next asks for it in this process.
  fs::current_path(directory.Path());
}

TEST(CaseFreeForm, GivesNothingForNamesThatNoFileNameReaches) {
  EXPECT_EQ(CaseFreeForm("colors.chg"), "COLORS.CHG");
  EXPECT_EQ(CaseFreeForm("VeryLongName"), "VERYLONG.NAME");
  // The refusals have different causes: a second dot, a wildcard, and a character that names
  // cannot hold.
  EXPECT_EQ(CaseFreeForm("archive.tar.gz"), std::nullopt);
  EXPECT_EQ(CaseFreeForm("a*b"), std::nullopt);
  EXPECT_EQ(CaseFreeForm("a+b"), std::nullopt);
  EXPECT_EQ(CaseFreeForm(".colors.chg.x1y2z3.new"), std::nullopt);
}

TEST(WildcardMatches, MatchesBaseNameAndExtensionApart) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"COLORS.CHG", "COLORS.CHG", true},
      {"COLORS.CHG", "COLORS.CH", false},
      {"*.CHG", "COLORS.CHG", true},
      {"*.CHG", "COLORS.TXT", false},
      {"*", "NOTES", true},
      {"*", "COLORS.CHG", false},
      {"*.*", "NOTES", true},
      {"*.*", "COLORS.CHG", true},
      {"C?LORS.*", "COLORS.CHG", true},
      {"COLORS??.CHG", "COLORS.CHG", true},
      {"?.TXT", "AB.TXT", false},
      {"COL*X.CHG", "COLORS.CHG", true},
      {"*.C?G", "A.CHG", true},
      {"*.C?", "A.CHG", false},
      {"A*", "B", false},
      {"*.", "NOTES", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.pattern) + " against " + row.name);
    EXPECT_EQ(WildcardMatches(row.pattern, row.name), row.matches);
  }
}

}  // namespace
}  // namespace kelvane
