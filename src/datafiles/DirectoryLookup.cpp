/*
 * Finds files on a case-sensitive file system by names that ignore letter case. LocateFile walks a
 * resolved name from the root, asking FindEntry for each component and following links between
 * directories; MatchingFiles lists a directory against a wildcard pattern instead. Both compare
 * the case-free forms of entry names.
 */
#include "datafiles/DirectoryLookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "common/Ascii.h"
#include "datafiles/TrustedLinks.h"

namespace kelvane {

namespace {

// unique_ptr calls this only for a non-null stream, so a failed opendir closes nothing.
struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};
using DirectoryStream = std::unique_ptr<DIR, DirectoryCloser>;

// stat follows links, so a link to a directory counts as one.
bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

// Of the entries whose case-free form is caseFree, the first in byte order.
std::optional<std::string> FirstCaseFreeMatch(DIR* stream, const std::string& caseFree) {
  // Kept as a copy, since the entry's name may be overwritten by the next readdir. With "Readme"
  // and "README" present, "README" wins whatever order they are listed in, as 'E' sorts before
  // 'e'.
  std::optional<std::string> first;
  while (const dirent* entry = readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (IsDotOrDotDot(name)) continue;
    const std::optional<std::string> form = CaseFreeForm(name);
    if (!form || *form != caseFree) continue;
    if (!first || name < *first) first = std::string(name);
  }
  return first;
}

}  // namespace

std::string JoinEntry(const std::string& directory, std::string_view entryName) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += entryName;
  return path;
}

std::string LocatedFile::Path() const { return JoinEntry(directory, entryName); }

std::optional<std::string> FindEntry(const std::string& directory, const PathComponent& component) {
  // A spelling whose entry the system will not even look at (no search
  // permission, say) is taken as it is and left to the open that follows,
  // which reports why.
  const auto tryName = [&](const std::string& spelling) -> std::optional<std::string> {
    struct stat status;
    // lstat looks at the entry itself, so a link whose target is gone still counts as found.
    if (lstat(JoinEntry(directory, spelling).c_str(), &status) == 0) return spelling;
    // Gives back the name as given, not the spelling tried, so the upper-case attempt can end the
    // search with the original name.
    if (errno != ENOENT && errno != ENOTDIR) return component.given;
    return std::nullopt;
  };
  if (component.fromCurrentDirectory) return tryName(component.given);
  // A hit here spares reading the whole directory.
  if (std::optional<std::string> upper = tryName(UpperCaseSpelling(component.given))) return upper;

  const DirectoryStream stream(opendir(directory.c_str()));
  if (!stream) {
    // A directory that can be searched but not listed: only spellings can be
    // tried, the name's own and the lower-case one.
    if (std::optional<std::string> given = tryName(component.given)) return given;
    return tryName(LowerCaseSpelling(component.given));
  }
  return FirstCaseFreeMatch(stream.get(), component.caseFree);
}

std::optional<std::string> FindEntryInCurrentDirectory(const PathComponent& component) {
  const DirectoryStream stream(opendir("."));
  if (!stream) return std::nullopt;
  return FirstCaseFreeMatch(stream.get(), component.caseFree);
}

LocatedFile LocateFile(const ResolvedName& name) {
  LocatedFile located;
  // For a file /a/b/c the loop walks a and b, and c is looked up afterwards in /a/b. A name that
  // is not a directory must have at least one component.
  const std::size_t directoryCount =
      name.namesDirectory ? name.components.size() : name.components.size() - 1;
  std::string directory = "/";
  for (std::size_t i = 0; i < directoryCount; ++i) {
    const std::optional<std::string> entry = FindEntry(directory, name.components[i]);
    // Returning early leaves the status at its default, kNoDirectory.
    if (!entry) return located;
    directory = FollowLinks(directory, *entry);
    if (!IsDirectory(directory)) return located;
  }
  located.directory = directory;
  if (name.namesDirectory) {
    located.status = LocatedFile::Status::kDirectory;
    return located;
  }
  const PathComponent& last = name.components.back();
  const std::optional<std::string> entry = FindEntry(directory, last);
  located.status = entry ? LocatedFile::Status::kFound : LocatedFile::Status::kMissing;
  // A missing file keeps the name as given, so Path() still tells where it would be.
  located.entryName = entry ? *entry : last.given;
  return located;
}

std::vector<DirectoryEntry> MatchingFiles(const std::string& directory, std::string_view pattern) {
  std::vector<DirectoryEntry> matches;
  const DirectoryStream stream(opendir(directory.c_str()));
  if (!stream) return matches;
  while (const dirent* entry = readdir(stream.get())) {
    const std::string_view name = entry->d_name;
    if (name.front() == '.') continue;
    const std::optional<std::string> caseFree = CaseFreeForm(name);
    if (!caseFree || !WildcardMatches(pattern, *caseFree)) continue;
    struct stat status;
    // Flag 0 follows links: a link to an ordinary file matches, with the device and inode of its
    // target. An entry that vanished since it was listed is passed over.
    if (fstatat(dirfd(stream.get()), entry->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode)) {
      continue;
    }
    matches.push_back({std::string(name), status.st_dev, status.st_ino});
  }
  return matches;
}

}  // namespace kelvane
