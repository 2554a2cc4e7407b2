#pragma once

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

}  // namespace kelvane
