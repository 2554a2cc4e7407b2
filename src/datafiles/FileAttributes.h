#pragma once

#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace kelvane {

// Gives a new file what makes up the old one's access beside its owner: its
// permission bits, its access control list (libacl's perm_copy_fd) and its
// other extended attributes (libattr's attr_copy_fd: user.*, security.* and
// the rest, as far as the user may set them, but for those /etc/xattr.conf
// says to skip). An attribute that cannot be set is gone from the new file,
// never more access than the old one gave: the permission bits go first with
// the owning group's bits cut down to what the list gave that group, since on
// a file with a list the group bits are the list's mask, the most that any
// named user or group gets, and they are put back so when the list cannot be
// copied. Only when the list itself is copied does the mask come back. A list
// that the directory's default gave the new file, where the old one had none,
// is taken off. The old file is oldPath, which must not be a link, and is the
// one old describes; where it cannot be opened to be read, its list and
// attributes are unknown and the owning group gets no access. The errno when
// the permission bits cannot be set, else 0.
int CopyAccess(const std::string& oldPath, const struct stat& old, int newHandle);

// The permission bits of a file with the access list acl, for a copy that goes
// without the list: the group bits are those of the owning group's entry
// within the mask. mode unchanged without a list (nullptr).
mode_t ModeWithoutAccessList(mode_t mode, acl_t acl);

}  // namespace kelvane
