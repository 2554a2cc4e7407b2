/*
 * Resolves a path one component at a time, replacing the symbolic links it may follow by the place
 * they lead to. EnterPath splits a path and hands the pieces to Enter, which calls EnterPath again
 * on a link's target, so links inside targets are followed too. The whole recursion shares one
 * Walk: its link count runs on through nested targets, and a changed check stops the loops at
 * every level.
 */
#include "datafiles/TrustedLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "common/KelvaneError.h"
#include "datafiles/DirectoryLookup.h"

namespace kelvane {

namespace {

constexpr int kMostLinks = 40;

// How far a walk along a path has come.
struct Walk {
  int links = 0;
  LinkCheck check = LinkCheck::kFollowed;
};

std::string ParentOf(const std::string& directory) {
  const std::size_t slash = directory.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : directory.substr(0, slash);
}

// The buffer is one byte larger than the expected size to tell a whole target from a cut one: for
// size 5 it holds 6, so a length of 5 is complete, while 6 is retried with size 12.
std::string ReadLink(const std::string& path, std::size_t size) {
  std::string target(size + 1, '\0');
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length < 0) return {};
  // A link that grew since it was looked at is read again at its new size.
  if (static_cast<std::size_t>(length) == target.size()) return ReadLink(path, target.size() * 2);
  target.resize(static_cast<std::size_t>(length));
  return target;
}

std::string EnterPath(std::string reached, std::string_view path, Walk& walk);

std::string Enter(const std::string& directory, std::string_view entry, Walk& walk) {
  if (entry.empty() || entry == ".") return directory;
  // Cutting off the last name is right for ".." only because directory holds no links.
  if (entry == "..") return ParentOf(directory);
  const std::string path = JoinEntry(directory, entry);
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  if (!PutThereByTrustedUser(status.st_uid, directory)) {
    walk.check = LinkCheck::kLinkOfAnotherUser;
    return path;
  }
  // The 41st link of a walk stops it, which also ends links that lead in a circle.
  if (++walk.links > kMostLinks) {
    walk.check = LinkCheck::kTooManyLinks;
    return path;
  }
  const std::string target = ReadLink(path, static_cast<std::size_t>(status.st_size));
  // A link that cannot be read is left to the open, which reports why.
  if (target.empty()) return path;
  return EnterPath(target.front() == '/' ? "/" : directory, target, walk);
}

// Enters every component of path from reached, until one may not be followed.
std::string EnterPath(std::string reached, std::string_view path, Walk& walk) {
  std::size_t start = 0;
  while (start <= path.size() && walk.check == LinkCheck::kFollowed) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    reached = Enter(reached, path.substr(start, end - start), walk);
    // After the last component end is path.size(), so start passes it and the loop ends.
    start = end + 1;
  }
  return reached;
}

}  // namespace

// With mode 0755 any owner passes; with 0775 or 1777 the owner must match. A directory that cannot
// be examined gives false.
bool PutThereByTrustedUser(uid_t owner, const std::string& directory) {
  struct stat holder;
  if (stat(directory.c_str(), &holder) != 0) return false;
  if ((holder.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  return owner == geteuid() || owner == holder.st_uid;
}

std::string FollowLinks(const std::string& directory, std::string_view entryName) {
  Walk walk;
  std::string reached = Enter(directory, entryName, walk);
  if (walk.check == LinkCheck::kLinkOfAnotherUser) RaiseError(errors::kPathFileAccessError);
  if (walk.check == LinkCheck::kTooManyLinks) RaiseError(errors::kPathNotFound);
  return reached;
}

FollowedPath FollowPathLinks(const std::string& path) {
  std::string start = "/";
  if (path.empty() || path.front() != '/') {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) return {path, LinkCheck::kFollowed};
    start = here;
  }
  Walk walk;
  std::string reached = EnterPath(start, path, walk);
  return {std::move(reached), walk.check};
}

}  // namespace kelvane
