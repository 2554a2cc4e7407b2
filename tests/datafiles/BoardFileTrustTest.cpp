/*
 * Checks who besides the user can change a board file, and whether a file meets the stricter rule
 * for root. Both functions judge a BoardFileTrust record filled in by hand, so no file is touched
 * and no root rights are needed. An empty optional means no objection; otherwise the text says
 * what is wrong.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "datafiles/BoardFileTrust.h"

namespace kelvane {
namespace {

constexpr uid_t kOther = 65534;

// The parameters pair each owner with its write flag, but the record takes both owners first and
// then both flags, hence the changed order.
BoardFileTrust Board(uid_t owner, bool fileByOthers, uid_t directoryOwner, bool directoryByOthers) {
  return {"/b/extfiles.cnf", "/b", owner, directoryOwner, fileByOthers, directoryByOthers};
}

TEST(OtherWritersOf, NamesEveryOtherUserWhoCanChangeTheFile) {
  // The effective user is the one who counts as the file's own user here.
  const uid_t self = geteuid();
  const std::string other = "user " + UserName(kOther);
  // The last case joins its reasons into one sentence with a comma and "and". The directory's
  // owner, the same other user, is not named a second time.
  const struct {
    const char* name;
    BoardFileTrust file;
    std::optional<std::string> writers;
  } cases[] = {
      {"the user's own, in a directory of its own", Board(self, false, self, false), std::nullopt},
      {"another user's file", Board(kOther, false, self, false), other + " owns the file"},
      {"writable by others", Board(self, true, self, false), "group or other users may write it"},
      {"another user's directory", Board(self, false, kOther, false),
       other + " owns its directory"},
      {"all of it", Board(kOther, true, kOther, true),
       other + " owns the file, group or other users may write it and group or other users may "
               "write its directory and put a file of their own in its place"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(OtherWritersOf(test.file), test.writers);
  }
}

TEST(RootRuleBrokenBy, TakesOnlyFilesOfRootThatRootAloneMayWriteInSuchADirectory) {
  const std::string other = "user " + UserName(kOther);
  // These records use uid 0 as owner instead of the running user, so the outcome is the same
  // whoever runs the test.
  const struct {
    const char* name;
    BoardFileTrust file;
    std::optional<std::string> broken;
  } cases[] = {
      {"root's alone", Board(0, false, 0, false), std::nullopt},
      {"another user's file", Board(kOther, false, 0, false), "it belongs to " + other},
      {"writable by others", Board(0, true, 0, false), "group or other users may write it"},
      {"in another user's directory", Board(0, false, kOther, false),
       "its directory belongs to " + other},
      {"in a directory that others may write", Board(0, false, 0, true),
       "group or other users may write its directory"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(RootRuleBrokenBy(test.file), test.broken);
  }
}

TEST(UserName, IsTheNameOrTheNumber) {
  EXPECT_EQ(UserName(0), "root");
  // Relies on the system having no account with this number.
  EXPECT_EQ(UserName(54321), "uid 54321");
}

}  // namespace
}  // namespace kelvane
