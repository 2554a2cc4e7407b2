#include "datafiles/TrustedLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/KelvaneError.h"
#include "datafiles/DirectoryLookup.h"

namespace kelvane {

namespace {

constexpr int kMostLinks = 40;

bool MayFollow(const struct stat& link, const std::string& directory) {
  struct stat holder;
  if (stat(directory.c_str(), &holder) != 0) return false;
  if ((holder.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  return link.st_uid == geteuid() || link.st_uid == holder.st_uid;
}

std::string ParentOf(const std::string& directory) {
  const std::size_t slash = directory.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : directory.substr(0, slash);
}

std::string ReadLink(const std::string& path, std::size_t size) {
  std::string target(size + 1, '\0');
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length < 0) return {};
  // A link that grew since it was looked at is read again at its new size.
  if (static_cast<std::size_t>(length) == target.size()) return ReadLink(path, target.size() * 2);
  target.resize(static_cast<std::size_t>(length));
  return target;
}

std::string Enter(const std::string& directory, std::string_view entry, int& links) {
  if (entry.empty() || entry == ".") return directory;
  if (entry == "..") return ParentOf(directory);
  const std::string path = JoinEntry(directory, entry);
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  if (!MayFollow(status, directory)) RaiseError(errors::kPathFileAccessError);
  if (++links > kMostLinks) RaiseError(errors::kPathNotFound);
  const std::string target = ReadLink(path, static_cast<std::size_t>(status.st_size));
  // A link that cannot be read is left to the open, which reports why.
  if (target.empty()) return path;
  std::string reached = target.front() == '/' ? "/" : directory;
  std::size_t start = 0;
  while (start <= target.size()) {
    const std::size_t end = std::min(target.find('/', start), target.size());
    reached = Enter(reached, std::string_view(target).substr(start, end - start), links);
    start = end + 1;
  }
  return reached;
}

}  // namespace

std::string FollowLinks(const std::string& directory, std::string_view entryName) {
  int links = 0;
  return Enter(directory, entryName, links);
}

}  // namespace kelvane
