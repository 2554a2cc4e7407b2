#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// Who besides the user running the program can change a board file: write
// it, or put another file in its place in its directory. extfiles.cnf and
// kelvane.cnf hold the command lines the console runs as its user, so such a
// user could have them run with that user's rights.
struct BoardFileTrust {
  // The file a run opens under the name (any spelling, every link followed),
  // and the directory it is in.
  std::string path;
  std::string directory;
  uid_t owner = 0;
  uid_t directoryOwner = 0;
  // The group or other users may write the file (a device aside: what is
  // written to one is not what is read from it), or the directory.
  bool fileWritableByOthers = false;
  bool directoryWritableByOthers = false;
};

// How the board file a run opens under name, in the current directory, stands;
// nullopt where a run finds no file there.
std::optional<BoardFileTrust> TrustOfBoardFile(std::string_view name);

// The user's name, or "uid N" for a number without one.
std::string UserName(uid_t user);

// Whether users other than the one running the program can change the file:
// one that owns it or its directory, or any the group or other users may write
// either. Said as a sentence ("user nobody owns the file and group or other
// users may write it"); nullopt where none can. No path is in it: the caller
// names the file.
// directoryToo: the directory counts too; without it, only the file itself
// (its directory is told once, as the board directory's).
std::optional<std::string> OtherWritersOf(const BoardFileTrust& file, bool directoryToo = true);

// The rule for a run as root, as sshd and cron have it for what they run as
// root: the board directory and the files that hold command lines belong to
// root, and neither group nor other users may write them. Why a file breaks
// it, as a sentence ("it belongs to user nobody"); nullopt where it keeps it.
std::optional<std::string> RootRuleBrokenBy(const BoardFileTrust& file, bool directoryToo = true);

// The same for the board directory itself (the current directory).
std::optional<std::string> RootRuleBrokenByBoardDirectory();

// Who else can put a file in the board directory: its owner when that is
// another user, or any user when group or others may write it; nullopt for
// none.
std::optional<std::string> OtherWritersOfBoardDirectory();

// Whether the file is in the board directory (the current one).
bool InBoardDirectory(const BoardFileTrust& file);

}  // namespace kelvane
