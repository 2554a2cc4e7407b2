#include "datafiles/ReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "common/Ascii.h"
#include "datafiles/DirectoryLookup.h"
#include "datafiles/FileAttributes.h"
#include "datafiles/FileErrors.h"
#include "datafiles/NameResolution.h"
#include "datafiles/TrustedLinks.h"

namespace kelvane {

namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kKeptNameLength = 64;
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kSuffixDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kNewFileEnding = ".new";

// The new file's name for an entry: a dot, the entry's name (its first 64
// bytes), a dot, six characters of its own and ".new".
std::string NewFilePrefix(const std::string& entryName) {
  std::string prefix = ".";
  prefix.append(entryName, 0, kKeptNameLength);
  prefix += '.';
  return prefix;
}

// Whether a directory entry has the form of a new file for an entry, in any
// letter case of the entry's name: the form the file had when it was made
// under another spelling of the name.
bool IsNewFileName(std::string_view candidate, const std::string& entryName) {
  const std::string prefix = UpperCaseSpelling(NewFilePrefix(entryName));
  if (candidate.size() != prefix.size() + kSuffixLength + kNewFileEnding.size()) return false;
  if (UpperCaseSpelling(candidate.substr(0, prefix.size())) != prefix) return false;
  if (!candidate.ends_with(kNewFileEnding)) return false;
  const std::string_view suffix = candidate.substr(prefix.size(), kSuffixLength);
  return suffix.find_first_not_of(kSuffixDigits) == std::string_view::npos;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether a path still names the file open under a descriptor.
bool StillNamed(const std::string& path, int handle) {
  struct stat named;
  struct stat open;
  return lstat(path.c_str(), &named) == 0 && fstat(handle, &open) == 0 && SameFile(named, open);
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

// Removes the new files for an entry that saves killed on the way (a kill -9,
// a crash, a power cut) left behind. A save that is still writing its new file
// holds a lock on it, so only files that nobody holds are removed, and only
// while this holds the lock itself. Whatever cannot be removed stays; the save
// goes on all the same.
void RemoveLeftoverNewFiles(const std::string& directory, const std::string& entryName) {
  const std::unique_ptr<DIR, DirectoryCloser> stream(opendir(directory.c_str()));
  if (!stream) return;
  while (const dirent* entry = readdir(stream.get())) {
    if (!IsNewFileName(entry->d_name, entryName)) continue;
    const std::string path = JoinEntry(directory, entry->d_name);
    const int handle =
        open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) continue;
    struct stat status;
    if (fstat(handle, &status) == 0 && S_ISREG(status.st_mode) &&
        flock(handle, LOCK_EX | LOCK_NB) == 0 && StillNamed(path, handle)) {
      unlink(path.c_str());
    }
    close(handle);
  }
}

// Six characters that differ from call to call and from process to process.
std::string UniqueSuffix() {
  static std::uint64_t counter = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t mixed = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^
                        (static_cast<std::uint64_t>(getpid()) << 40) ^
                        static_cast<std::uint64_t>(now.tv_sec) ^ (++counter * 0x9E3779B97F4A7C15u);
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    suffix += kSuffixDigits[mixed % kSuffixDigits.size()];
    mixed /= kSuffixDigits.size();
  }
  return suffix;
}

// A sync that the file system cannot do is no failure: there is nothing more
// the program could have done to get the data on disk.
bool SyncFailed(int result) { return result != 0 && errno != EINVAL && errno != EROFS; }

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int CreateReplacementFile(const std::string& directory, const std::string& entryName,
                          const struct stat* replaced, std::string& replacementPath) {
  // A file that another user may have put there gives the new one nothing of
  // its own: its owner and mode kept would leave that user the file the
  // program writes (as root's save once kept a planted file's owner nobody
  // and its mode 0666). The new file is then made as a new file is.
  if (replaced != nullptr && !PutThereByTrustedUser(replaced->st_uid, directory)) {
    replaced = nullptr;
  }
  RemoveLeftoverNewFiles(directory, entryName);
  // The hidden name holds two dots more than any valid file name can, so no
  // name that the program resolves or deletes can ever reach it.
  const std::string prefix = NewFilePrefix(entryName);
  const mode_t createMode = replaced ? S_IRUSR | S_IWUSR : 0666;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = prefix;
    name += UniqueSuffix();
    name += kNewFileEnding;
    const std::string path = JoinEntry(directory, name);
    const int handle =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, createMode);
    if (handle < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      RaiseFileError(errno, FileOperation::kOpenOutput);
    }
    // The lock tells another save's clean-up that this file is being written.
    // Between the creation and the lock that clean-up may just have taken the
    // file for a leftover; then this one takes another name. A file system
    // without locks simply has no clean-up.
    const bool taken = flock(handle, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (taken || !StillNamed(path, handle)) {
      close(handle);
      continue;
    }
    replacementPath = path;
    if (replaced) {
      // Keeping the owner needs privileges the program may not have; the
      // permissions it can always keep, and the access list and attributes
      // as far as it may set them.
      [[maybe_unused]] const int ownerKept = fchown(handle, replaced->st_uid, replaced->st_gid);
      if (const int error = CopyAccess(JoinEntry(directory, entryName), *replaced, handle);
          error != 0) {
        close(handle);
        RaiseFileError(error, FileOperation::kOpenOutput);
      }
    }
    return handle;
  }
  RaiseError(errors::kTooManyFiles);
}

void PutReplacementInPlace(FileChannel& channel) {
  if (SyncFailed(fsync(channel.handle))) RaiseFileError(errno, FileOperation::kWrite);
  // Renamed while still open, and so still locked: another save's clean-up
  // must not take the new file for a leftover before it is in place.
  if (rename(channel.replacementPath.c_str(), channel.fullPath.c_str()) != 0) {
    RaiseFileError(errno, FileOperation::kWrite);
  }
  channel.replacementPath.clear();
  // The data is on disk since the sync; closing can tell nothing more.
  close(channel.handle);
  channel.handle = -1;

  // The rename is only durable once the directory is on disk too. A directory
  // that cannot be opened for reading cannot be synced by this program; the
  // file is in place all the same.
  const int directory =
      open(DirectoryOf(channel.fullPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  const bool failed = SyncFailed(fsync(directory));
  const int error = errno;
  close(directory);
  if (failed) RaiseFileError(error, FileOperation::kWrite);
}

}  // namespace kelvane
