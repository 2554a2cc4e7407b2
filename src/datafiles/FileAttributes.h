#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace kelvane {

// Gives a new file what makes up the old one's access beside its owner: its
// permission bits, its access control list (the system.posix_acl_access
// attribute) and its other extended attributes (user.*, security.* and the
// rest, as far as the user may set them). An attribute that cannot be set is
// gone from the new file, never more access than the old one gave: the
// permission bits go first with the owning group's bits cut down to what the
// list gave that group, since on a file with a list the group bits are the
// list's mask, the most that any named user or group gets. Only when the list
// itself is copied does the mask come back. A list that the directory's default
// gave the new file, where the old one had none, is taken off. The old file is
// oldPath, which must not be a link. The errno when the permission bits cannot
// be set, else 0.
int CopyAccess(const std::string& oldPath, const struct stat& old, int newHandle);

// The permission bits of a file with the access list acl (the attribute's
// bytes), for a copy that goes without the list: the group bits are those of
// the owning group's entry within the mask. mode unchanged for a list that
// cannot be read.
mode_t ModeWithoutAccessList(mode_t mode, std::string_view acl);

}  // namespace kelvane
