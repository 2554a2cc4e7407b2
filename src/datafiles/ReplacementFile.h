#pragma once

#include <sys/stat.h>

#include <string>

#include "datafiles/FileChannel.h"

namespace kelvane {

// An output channel never writes into the file it replaces. It writes a new
// file beside it, under a hidden name of its own in the same directory, and
// at closing puts that file in the old one's place with one rename, once the
// data is on disk. Until then the old file is untouched, and a failure on the
// way removes the new file and leaves the old one whole.

// Creates the new file in a directory, with the permissions, access list and
// extended attributes (FileAttributes.h) and, where the system allows, the
// owner of the file it replaces, or with the ordinary
// permissions of a new file when there is none or when another user may have
// put the old one there (TrustedLinks.h), and locks it for as long as it
// is open. Its path goes into replacementPath as soon as it exists. Returns its
// descriptor. New files for the same entry that earlier saves left behind (a
// save that was killed) and that no save holds locked are removed first.
int CreateReplacementFile(const std::string& directory, const std::string& entryName,
                          const struct stat* replaced, std::string& replacementPath);

// Puts an output channel's new file in place of fullPath: fsync, rename,
// close, fsync of the directory. The buffer must have been written out. On a
// failure before the rename the error is raised and the new file is still
// recorded in the channel, whose release removes it; once renamed, only a
// failing sync of the directory can still raise.
void PutReplacementInPlace(FileChannel& channel);

}  // namespace kelvane
