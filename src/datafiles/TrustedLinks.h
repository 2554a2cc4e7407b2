#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace kelvane {

// Where an entry of a directory leads: its path with every symbolic link on
// the way followed, so that no component of the result is a link. A path
// that leads nowhere ends at the first component that is missing.
//
// In a directory that users other than its owner can write (group or others
// may write it), anyone of them can plant a link in place of a file, to lead
// a program that has more rights than they do to a file of its choosing. So a
// link there is followed only when it belongs to the user running the program
// or to the directory's owner, as the kernel does for sticky world-writable
// directories; any other raises error 75, "Path/File access error". A link in
// a directory that only its owner can write is the owner's own doing and is
// always followed. More than 40 links on one path are error 76.
//
// directory must be a path without links, such as one this returned.
std::string FollowLinks(const std::string& directory, std::string_view entryName);

// Whether an entry that belongs to owner, in directory, can only have been
// put there by the user running the program or by the directory's owner: the
// rule above, for links and for anything else another user could plant.
bool PutThereByTrustedUser(uid_t owner, const std::string& directory);

// How the links of a path were followed.
enum class LinkCheck {
  kFollowed,
  kLinkOfAnotherUser,  // a link the rule above does not follow
  kTooManyLinks,       // more than 40
};

struct FollowedPath {
  // Where the path leads; where the walk stopped when check says why it did.
  std::string path;
  LinkCheck check;
};

// Where a path leads, every symbolic link on the way followed by the rule
// above, from the root or, for a relative path, the current directory; for
// paths given from outside (a command line) rather than entries of a board.
FollowedPath FollowPathLinks(const std::string& path);

}  // namespace kelvane
