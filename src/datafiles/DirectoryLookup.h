#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/NameResolution.h"

namespace kelvane {

// Where a resolved name leads in the file tree, found component by component
// without regard to letter case.
struct LocatedFile {
  enum class Status {
    kFound,        // an entry of the directory matches the last component
    kMissing,      // the directory exists, the entry does not
    kDirectory,    // the name denotes an existing directory, not a file
    kNoDirectory,  // a directory part does not exist or is not a directory
  };
  Status status = Status::kNoDirectory;
  // The directory that holds, or would hold, the file, with the links on the
  // way followed (FollowLinks: a link that may not be followed is error 75).
  std::string directory;
  // The existing entry's own name, or the name as given when there is none.
  // It may itself be a link, which is not followed here.
  std::string entryName;

  std::string Path() const;
};

LocatedFile LocateFile(const ResolvedName& name);

// The entry of a directory that a component names, the same whatever the
// spelling of the name: the entry spelled in upper case (the form DOS-era
// tools write, and the first of all spellings in byte order); else, of the
// entries whose case-free form is the component's, the first in byte order;
// in a directory that cannot be listed, the entry spelled as given, then the
// one spelled in lower case. Nothing when there is none. A component from the
// current directory names exactly the entry spelled as given.
std::optional<std::string> FindEntry(const std::string& directory, const PathComponent& component);

// For a name of one entry whose upper-case spelling is not there: the entry
// of the current directory that FindEntry would take, from one read of it;
// nothing when it cannot be read or has none.
std::optional<std::string> FindEntryInCurrentDirectory(const PathComponent& component);

struct DirectoryEntry {
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
};

// The ordinary files of a directory whose names match a case-free pattern with
// wildcards, in the directory's own order. Hidden entries (names beginning
// with a dot), directories and other special files never match.
std::vector<DirectoryEntry> MatchingFiles(const std::string& directory, std::string_view pattern);

// Directory and entry name joined.
std::string JoinEntry(const std::string& directory, std::string_view entryName);

}  // namespace kelvane
