#include "datafiles/FileAttributes.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/AtScopeEnd.h"

namespace kelvane {
namespace {

// The old file, open for reading its list and attributes, when it is still
// the one that was looked at; else -1. Neither a link nor a FIFO put in its
// place meanwhile is followed or waited for.
int OpenTheOldFile(const std::string& oldPath, const struct stat& old) {
  const int handle =
      open(oldPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return -1;
  struct stat opened {};
  if (fstat(handle, &opened) != 0 || opened.st_dev != old.st_dev || opened.st_ino != old.st_ino) {
    close(handle);
    return -1;
  }
  return handle;
}

mode_t ReadWriteExecuteBits(acl_permset_t permissions) {
  mode_t bits = 0;
  if (acl_get_perm(permissions, ACL_READ) == 1) bits |= 04;
  if (acl_get_perm(permissions, ACL_WRITE) == 1) bits |= 02;
  if (acl_get_perm(permissions, ACL_EXECUTE) == 1) bits |= 01;
  return bits;
}

}  // namespace

mode_t ModeWithoutAccessList(mode_t mode, acl_t acl) {
  if (acl == nullptr) return mode;
  // The group bits of such a file are the mask, which every entry but the
  // owner's and the others' is taken within.
  mode_t group = 07;
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t permissions;
    if (acl_get_tag_type(entry, &tag) == 0 && tag == ACL_GROUP_OBJ &&
        acl_get_permset(entry, &permissions) == 0) {
      group = ReadWriteExecuteBits(permissions);
    }
  }
  return (mode & ~static_cast<mode_t>(S_IRWXG)) | (mode & (group << 3));
}

int CopyAccess(const std::string& oldPath, const struct stat& old, int newHandle) {
  const mode_t mode = old.st_mode & 07777;
  const int oldHandle = OpenTheOldFile(oldPath, old);
  if (oldHandle < 0) {
    return fchmod(newHandle, mode & ~static_cast<mode_t>(S_IRWXG)) != 0 ? errno : 0;
  }
  const AtScopeEnd closeTheOldFile([oldHandle] { close(oldHandle); });
  // On a file system without lists there is none to read, and nothing to cut.
  const acl_t acl = acl_get_fd(oldHandle);
  const mode_t withoutTheList = ModeWithoutAccessList(mode, acl);
  if (acl != nullptr) acl_free(acl);
  if (fchmod(newHandle, withoutTheList) != 0) return errno;
  // Where the list cannot be set, perm_copy_fd gives the owning group the
  // mask's bits: they are cut down again.
  if (perm_copy_fd(oldPath.c_str(), oldHandle, oldPath.c_str(), newHandle, nullptr) != 0) {
    fchmod(newHandle, withoutTheList);
  }
  attr_copy_fd(oldPath.c_str(), oldHandle, oldPath.c_str(), newHandle, nullptr, nullptr);
  return 0;
}

}  // namespace kelvane
