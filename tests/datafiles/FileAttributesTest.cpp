/*
 * Checks how the access rights of an old file pass to a new one that is to replace it.
 * ModeWithoutAccessList works on a mode and a parsed list alone, while the CopyAccess tests use
 * real files: they set up the old file, take its status, call CopyAccess with the new file's
 * handle and inspect the result through that handle. Tests that need access lists or user
 * attributes skip where the file system has none.
 */
#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

#include "datafiles/FileAttributes.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

// A copy that goes without the list gives the owning group no more than its
// own entry did, whatever the mask in the group bits let named entries have.
TEST(ModeWithoutAccessList, GivesTheOwningGroupWhatItsEntryGaveWithinTheMask) {
  // With a list, the group bits of the mode hold the mask, so the group's real share is its entry
  // and the mask together. In the first case r-- within rw- gives r--, turning 0660 into 0640. In
  // the second --- gives 02705, with the set-group-ID bit kept. In the third rw- within r-- leaves
  // 0640.
  const struct {
    const char* name;
    mode_t mode;
    const char* acl;
    mode_t expected;
  } cases[] = {
      {"a named user with rw, the group r", 0660, "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---", 0640},
      {"a named group with rwx, the group none", 02775, "u::rwx,g::---,g:100:rwx,m::rwx,o::r-x",
       02705},
      {"the group's entry beyond a narrower mask", 0640, "u::rw-,u:65534:r--,g::rw-,m::r--,o::---",
       0640},
      {"no more than the owner, the group and the others", 0754, "u::rwx,g::r-x,o::r--", 0754},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const acl_t acl = acl_from_text(test.acl);
    // A list text that cannot be parsed gives null, which the function would take as "no list".
    ASSERT_NE(acl, nullptr);
    EXPECT_EQ(ModeWithoutAccessList(test.mode, acl), test.expected);
    acl_free(acl);
  }
  EXPECT_EQ(ModeWithoutAccessList(0660, nullptr), 0660u) << "no list";
}

// An old file by path and a new one by open handle, the two forms in which CopyAccess takes them.
// The handle is closed in the destructor body, before the directory member is destroyed.
struct CopiedFiles {
  CopiedFiles() {
    directory.WriteFile("old", "old\n");
    oldPath = (directory.Path() / "old").string();
    // O_EXCL makes sure the file is new, and 0600 gives the group and others nothing until the
    // rights are copied.
    newHandle = open((directory.Path() / "new").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  }
  ~CopiedFiles() { close(newHandle); }
  mode_t NewMode() const {
    struct stat status {};
    fstat(newHandle, &status);
    // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
    // type.
    return status.st_mode & 07777;
  }
  struct stat Old() const {
    struct stat status {};
    // Does not follow a link, so the status is that of the entry itself.
    lstat(oldPath.c_str(), &status);
    return status;
  }

  testing::TempDirectory directory;
  std::string oldPath;
  int newHandle;
};

// /etc/xattr.conf names what a copy that keeps permissions takes through the
// list (system.posix_acl_access) and what it leaves (security.evm, user.Beagle.*):
// neither is copied as an attribute of its own.
TEST(CopyAccess, KeepsTheListAndTheAttributesButThoseTheSystemSaysToSkip) {
  CopiedFiles files;
  // The mode comes first, because a chmod after the list is set would change its mask.
  ASSERT_EQ(chmod(files.oldPath.c_str(), 0640), 0);
  const acl_t acl = acl_from_text("u::rw-,u:65534:rw-,g::r--,m::rw-,o::---");
  // The result is kept so that the list can be freed before any skip leaves the test.
  const bool listed = acl_set_file(files.oldPath.c_str(), ACL_TYPE_ACCESS, acl) == 0;
  acl_free(acl);
  const bool attributed = setxattr(files.oldPath.c_str(), "user.note", "keep", 4, 0) == 0 &&
                          setxattr(files.oldPath.c_str(), "user.Beagle.index", "skip", 4, 0) == 0;
  if (!listed || !attributed) GTEST_SKIP() << "the file system takes no list or user attribute";

  EXPECT_EQ(CopyAccess(files.oldPath, files.Old(), files.newHandle), 0);
  // Group bits of 6 come from the mask rw-, although the owning group's entry is only r--.
  EXPECT_EQ(files.NewMode(), 0660u) << "the group bits are the list's mask again";
  const acl_t copied = acl_get_fd(files.newHandle);
  ASSERT_NE(copied, nullptr);
  char* text = acl_to_any_text(copied, nullptr, ',', TEXT_NUMERIC_IDS);
  EXPECT_STREQ(text, "user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---");
  acl_free(text);
  acl_free(copied);
  // The attribute is stored without a closing NUL, so the zeroed buffer supplies it for the string
  // comparison.
  char value[16] = {};
  EXPECT_EQ(fgetxattr(files.newHandle, "user.note", value, sizeof value), 4);
  EXPECT_STREQ(value, "keep");
  EXPECT_LT(fgetxattr(files.newHandle, "user.Beagle.index", value, sizeof value), 0);
}

TEST(CopyAccess, TakesOffAListThatTheDirectorysDefaultGaveTheNewFile) {
  testing::TempDirectory directory;
  directory.WriteFile("old", "old\n");
  const std::string oldPath = (directory.Path() / "old").string();
  ASSERT_EQ(chmod(oldPath.c_str(), 0640), 0);
  // A default list on a directory is handed to files created in it later, so it must be set before
  // the new file is opened and after the old one is made.
  const acl_t inherited = acl_from_text("u::rwx,u:65534:rwx,g::rwx,m::rwx,o::rwx");
  const bool defaulted = acl_set_file(directory.Path().c_str(), ACL_TYPE_DEFAULT, inherited) == 0;
  acl_free(inherited);
  if (!defaulted) GTEST_SKIP() << "the file system takes no list";
  const int newHandle = open((directory.Path() / "new").c_str(), O_WRONLY | O_CREAT, 0600);
  // Without this the later check for no list would pass even if CopyAccess did nothing.
  ASSERT_EQ(acl_extended_fd(newHandle), 1) << "the new file has the default's list";
  struct stat old {};
  ASSERT_EQ(lstat(oldPath.c_str(), &old), 0);

  EXPECT_EQ(CopyAccess(oldPath, old, newHandle), 0);
  EXPECT_EQ(acl_extended_fd(newHandle), 0);
  struct stat copied {};
  fstat(newHandle, &copied);
  // The old file has no list, so its mode comes over unchanged once the inherited one is gone.
  EXPECT_EQ(copied.st_mode & 07777, 0640u);
  close(newHandle);
}

// Another file put in the old one's place since it was looked at tells nothing
// of the old one's list, so the owning group gets nothing.
TEST(CopyAccess, GivesTheGroupNothingWhenTheOldFileIsNoLongerTheOneLookedAt) {
  CopiedFiles files;
  ASSERT_EQ(chmod(files.oldPath.c_str(), 0664), 0);
  // Taken before the swap, this is the status of the file that was looked at.
  const struct stat old = files.Old();
  // Made while the old file still exists, so the two cannot share an inode number.
  files.directory.WriteFile("another", "another\n");
  ASSERT_EQ(rename((files.directory.Path() / "another").c_str(), files.oldPath.c_str()), 0);
  EXPECT_EQ(CopyAccess(files.oldPath, old, files.newHandle), 0);
  // 0664 without its group bits is 0604. The call still reports success, since the narrower mode
  // is its answer to the doubt.
  EXPECT_EQ(files.NewMode(), 0604u);
}

}  // namespace
}  // namespace kelvane
