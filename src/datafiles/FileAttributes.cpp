#include "datafiles/FileAttributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kelvane {
namespace {

constexpr const char* kAccessList = "system.posix_acl_access";

// The attribute's form: a version, then entries of a tag, permissions and an id.
constexpr std::uint32_t kAccessListVersion = 2;
constexpr std::uint16_t kOwningGroupEntry = 0x04;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;

template <typename Number>
Number At(std::string_view bytes, std::size_t offset) {
  Number number;
  std::memcpy(&number, bytes.data() + offset, sizeof number);
  return number;
}

// The bytes of an attribute of path, read again at its new size if it grew;
// false when it cannot be read.
bool ReadAttribute(const std::string& path, const char* name, std::string& value) {
  for (;;) {
    const ssize_t size = lgetxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = lgetxattr(path.c_str(), name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// The names of path's attributes, each ending with a NUL.
std::string AttributeNames(const std::string& path) {
  for (;;) {
    const ssize_t size = llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return {};
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t got = llistxattr(path.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return names;
    }
    if (errno != ERANGE) return {};
  }
}

}  // namespace

mode_t ModeWithoutAccessList(mode_t mode, std::string_view acl) {
  if (acl.size() < kHeaderSize || (acl.size() - kHeaderSize) % kEntrySize != 0 ||
      At<std::uint32_t>(acl, 0) != kAccessListVersion) {
    return mode;
  }
  // The group bits of such a file are the mask, which every entry but the
  // owner's and the others' is taken within.
  mode_t group = 07;
  for (std::size_t offset = kHeaderSize; offset < acl.size(); offset += kEntrySize) {
    if (At<std::uint16_t>(acl, offset) == kOwningGroupEntry) {
      group = static_cast<mode_t>(At<std::uint16_t>(acl, offset + 2) & 07);
    }
  }
  return (mode & ~static_cast<mode_t>(S_IRWXG)) | (mode & (group << 3));
}

int CopyAccess(const std::string& oldPath, const struct stat& old, int newHandle) {
  std::string acl;
  const bool hasList = ReadAttribute(oldPath, kAccessList, acl);
  const mode_t mode = old.st_mode & 07777;
  if (fchmod(newHandle, hasList ? ModeWithoutAccessList(mode, acl) : mode) != 0) return errno;
  if (hasList) {
    fsetxattr(newHandle, kAccessList, acl.data(), acl.size(), 0);
  } else {
    fremovexattr(newHandle, kAccessList);
  }
  const std::string names = AttributeNames(oldPath);
  for (std::size_t start = 0; start < names.size();) {
    const char* name = names.c_str() + start;
    start += std::strlen(name) + 1;
    if (std::strcmp(name, kAccessList) == 0) continue;
    std::string value;
    if (ReadAttribute(oldPath, name, value)) {
      fsetxattr(newHandle, name, value.data(), value.size(), 0);
    }
  }
  return 0;
}

}  // namespace kelvane
