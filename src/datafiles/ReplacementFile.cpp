#include "datafiles/ReplacementFile.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "datafiles/DirectoryLookup.h"
#include "datafiles/FileErrors.h"

namespace kelvane {

namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kKeptNameLength = 64;

// Six characters that differ from call to call and from process to process.
std::string UniqueSuffix() {
  static std::uint64_t counter = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t mixed = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^
                        (static_cast<std::uint64_t>(getpid()) << 40) ^
                        static_cast<std::uint64_t>(now.tv_sec) ^ (++counter * 0x9E3779B97F4A7C15u);
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += kDigits[mixed % kDigits.size()];
    mixed /= kDigits.size();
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
  // The hidden name holds two dots more than any valid file name can, so no
  // name that the program resolves or deletes can ever reach it.
  std::string prefix = ".";
  prefix.append(entryName, 0, kKeptNameLength);
  prefix += '.';
  const mode_t createMode = replaced ? S_IRUSR | S_IWUSR : 0666;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = prefix;
    name += UniqueSuffix();
    name += ".new";
    const std::string path = JoinEntry(directory, name);
    const int handle =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, createMode);
    if (handle < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      RaiseFileError(errno, FileOperation::kOpenOutput);
    }
    replacementPath = path;
    if (replaced) {
      // Keeping the owner needs privileges the program may not have; the
      // permissions it can always keep.
      [[maybe_unused]] const int ownerKept = fchown(handle, replaced->st_uid, replaced->st_gid);
      if (fchmod(handle, replaced->st_mode & 07777) != 0) {
        const int error = errno;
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
  const int handle = channel.handle;
  channel.handle = -1;
  if (close(handle) != 0 && errno != EINTR) RaiseFileError(errno, FileOperation::kWrite);
  if (rename(channel.replacementPath.c_str(), channel.fullPath.c_str()) != 0) {
    RaiseFileError(errno, FileOperation::kWrite);
  }
  channel.replacementPath.clear();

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
