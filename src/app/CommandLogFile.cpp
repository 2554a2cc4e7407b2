#include "app/CommandLogFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "datafiles/TrustedLinks.h"

namespace kelvane {
namespace {

constexpr const char* kPlantedLink =
    "a link on the way belongs to another user, in a directory that others may write";
constexpr const char* kPlantedSpecialFile =
    "it is a FIFO or device of another user, in a directory that others may write";
// The system's own word for this, "No such device or address", does not say
// what the sysop can do about it.
constexpr const char* kFifoWithoutReader =
    "it is a FIFO that nothing reads: start its reader first";

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Whether what stands at path (or was opened from it) is a regular file, or
// a FIFO or device that no other user can have put there.
bool Trusted(const struct stat& status, const std::string& path) {
  return S_ISREG(status.st_mode) || PutThereByTrustedUser(status.st_uid, DirectoryOf(path));
}

// The log's descriptor, opened by the rule of OpenCommandLog; -1 with the
// reason in whyNot. regular: whether it is a regular file named by a path,
// which a rotation can move away.
int OpenLogDescriptor(const std::string& path, std::string& whyNot, bool& regular) {
  const FollowedPath followed = FollowPathLinks(path);
  if (followed.check == LinkCheck::kLinkOfAnotherUser) {
    whyNot = kPlantedLink;
    return -1;
  }
  if (followed.check == LinkCheck::kTooManyLinks) {
    whyNot = std::strerror(ELOOP);
    return -1;
  }
  // Not even opened when it is another user's FIFO or device: an open can
  // wait for a writer or act on a device.
  struct stat status;
  if (lstat(followed.path.c_str(), &status) == 0 && !Trusted(status, followed.path)) {
    whyNot = kPlantedSpecialFile;
    return -1;
  }
  // A path through a link whose target is no path, as /proc/self/fd/N has for
  // a pipe (a shell's >(command)), leads nowhere by name: every link on the
  // way has passed the rule, and the kernel follows the last one.
  struct stat reached;
  const bool byDescriptorLink = lstat(followed.path.c_str(), &reached) != 0 && errno == ENOENT &&
                                stat(path.c_str(), &reached) == 0;
  const int fd =
      CommandLog::OpenDescriptor(byDescriptorLink ? path : followed.path, byDescriptorLink);
  if (fd < 0) {
    const int error = errno;
    // A link put in the log's place after the look.
    if (error == ELOOP) {
      whyNot = kPlantedLink;
    } else if (error == ENXIO && stat(path.c_str(), &reached) == 0 && S_ISFIFO(reached.st_mode)) {
      whyNot = kFifoWithoutReader;
    } else {
      whyNot = std::strerror(error);
    }
    return -1;
  }
  // And what was opened, in case another file was put in its place meanwhile.
  if (fstat(fd, &status) != 0 || !Trusted(status, followed.path)) {
    close(fd);
    whyNot = kPlantedSpecialFile;
    return -1;
  }
  regular = S_ISREG(status.st_mode) && !byDescriptorLink;
  return fd;
}

// path as it is named from the current directory now, whatever directory the
// program enters later.
std::string FromHere(const std::string& path) {
  if (path.starts_with('/')) return path;
  char here[PATH_MAX];
  return getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + path : path;
}

}  // namespace

std::unique_ptr<CommandLog> OpenCommandLog(const std::string& path, std::string& whyNot) {
  bool regular = false;
  const int fd = OpenLogDescriptor(path, whyNot, regular);
  if (fd < 0) return nullptr;
  // A FIFO, a device or a pipe is not rotated: it stays open as it is.
  if (!regular) return std::make_unique<CommandLog>(fd);
  return std::make_unique<CommandLog>(fd, [fromHere = FromHere(path)] {
    std::string whyNotNow;
    bool stillRegular = false;
    return OpenLogDescriptor(fromHere, whyNotNow, stillRegular);
  });
}

}  // namespace kelvane
