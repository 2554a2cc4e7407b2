/*
 * Finds out who owns a board file and its directory and whether group or others may write them,
 * and words the findings as sentence parts. TrustOfBoardFile gathers the facts into one record;
 * OtherWritersOf and RootRuleBrokenBy then judge that record without going back to the file, the
 * first against the effective user, the second against root. The two functions for the board
 * directory look at the current directory anew on each call.
 */
#include "datafiles/BoardFileTrust.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "common/KelvaneError.h"
#include "datafiles/DirectoryLookup.h"
#include "datafiles/NameResolution.h"
#include "datafiles/TrustedLinks.h"

namespace kelvane {
namespace {

// Looks at the group and other write bits only: mode 0644 gives false, 0664 and 0646 give true.
bool WritableByOthers(const struct stat& status) {
  return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// "a.cnf" gives ".", "/a.cnf" gives "/" and "/b/a.cnf" gives "/b"; the root needs its own case, as
// cutting at the slash would leave an empty string.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// One part stands alone, two become "a and b", three "a, b and c".
std::string Joined(const std::vector<std::string>& parts) {
  std::string sentence;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    if (index > 0) sentence += index + 1 == parts.size() ? " and " : ", ";
    sentence += parts[index];
  }
  return sentence;
}

}  // namespace

std::optional<BoardFileTrust> TrustOfBoardFile(std::string_view name) {
  try {
    const LocatedFile located = LocateFile(ResolveName(name));
    if (located.status != LocatedFile::Status::kFound) return std::nullopt;
    BoardFileTrust trust;
    // LocateFile leaves a link in the last component unfollowed, so it is followed here. The
    // directory is then taken from the final path, because a link may lead out of the directory in
    // which the name was found.
    trust.path = FollowLinks(located.directory, located.entryName);
    trust.directory = DirectoryOf(trust.path);
    struct stat file;
    struct stat directory;
    // The path's links are followed already, so lstat describes the entry at that path itself.
    if (lstat(trust.path.c_str(), &file) != 0 || stat(trust.directory.c_str(), &directory) != 0) {
      return std::nullopt;
    }
    trust.owner = file.st_uid;
    // What is written to a device (/dev/null) is not what is read from it.
    trust.fileWritableByOthers =
        !S_ISCHR(file.st_mode) && !S_ISBLK(file.st_mode) && WritableByOthers(file);
    trust.directoryOwner = directory.st_uid;
    trust.directoryWritableByOthers = WritableByOthers(directory);
    return trust;
  } catch (const KelvaneError&) {
    // A link that may not be followed: a run stops at it, and says so.
    return std::nullopt;
  }
}

std::string UserName(uid_t user) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A lookup that succeeds without finding an entry returns 0 and leaves found null, so both are
  // tested. The name points into buffer and is copied into the returned string before buffer goes.
  if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return "uid " + std::to_string(user);
}

std::optional<std::string> OtherWritersOf(const BoardFileTrust& file, bool directoryToo) {
  const uid_t self = geteuid();
  std::vector<std::string> writers;
  if (file.owner != self) writers.push_back("user " + UserName(file.owner) + " owns the file");
  if (file.fileWritableByOthers) writers.push_back("group or other users may write it");
  // An owner already named for the file is not named again for the directory: with both owned by
  // the same other user, only "owns the file" is said.
  if (directoryToo && file.directoryOwner != self && file.directoryOwner != file.owner) {
    writers.push_back("user " + UserName(file.directoryOwner) + " owns its directory");
  }
  if (directoryToo && file.directoryWritableByOthers) {
    writers.push_back(
        "group or other users may write its directory and put a file of their own in its place");
  }
  if (writers.empty()) return std::nullopt;
  return Joined(writers);
}

// Measures against uid 0 whoever runs the program, and reports the directory's owner even when it
// is the file's owner too, since each is a breach of its own.
std::optional<std::string> RootRuleBrokenBy(const BoardFileTrust& file, bool directoryToo) {
  std::vector<std::string> faults;
  if (file.owner != 0) faults.push_back("it belongs to user " + UserName(file.owner));
  if (file.fileWritableByOthers) faults.push_back("group or other users may write it");
  if (directoryToo && file.directoryOwner != 0) {
    faults.push_back("its directory belongs to user " + UserName(file.directoryOwner));
  }
  if (directoryToo && file.directoryWritableByOthers) {
    faults.push_back("group or other users may write its directory");
  }
  if (faults.empty()) return std::nullopt;
  return Joined(faults);
}

namespace {

// Gives nothing when getcwd fails, as it does for a path that does not fit in PATH_MAX bytes.
std::optional<std::string> CurrentDirectory() {
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return std::nullopt;
  return std::string(here);
}

}  // namespace

// Compares text, so file.directory must be spelled as getcwd spells it, absolute and without
// links. Without a current directory the optional is empty, which equals no string, and the answer
// is false.
bool InBoardDirectory(const BoardFileTrust& file) { return CurrentDirectory() == file.directory; }

std::optional<std::string> OtherWritersOfBoardDirectory() {
  const std::optional<std::string> here = CurrentDirectory();
  struct stat directory;
  // The test of here must come first, as stat needs its value.
  if (!here || stat(here->c_str(), &directory) != 0) return std::nullopt;
  std::vector<std::string> writers;
  if (directory.st_uid != geteuid()) {
    writers.push_back("user " + UserName(directory.st_uid) + " owns it");
  }
  if (WritableByOthers(directory)) writers.push_back("group or other users may write it");
  if (writers.empty()) return std::nullopt;
  return Joined(writers);
}

std::optional<std::string> RootRuleBrokenByBoardDirectory() {
  const std::optional<std::string> here = CurrentDirectory();
  struct stat directory;
  if (!here || stat(here->c_str(), &directory) != 0) return std::nullopt;
  std::vector<std::string> faults;
  // The same two questions as in OtherWritersOfBoardDirectory, but the owner is held against root
  // instead of the effective user.
  if (directory.st_uid != 0) faults.push_back("it belongs to user " + UserName(directory.st_uid));
  if (WritableByOthers(directory)) faults.push_back("group or other users may write it");
  if (faults.empty()) return std::nullopt;
  return Joined(faults);
}

}  // namespace kelvane
