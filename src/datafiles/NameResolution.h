#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/KelvaneError.h"

namespace kelvane {

// One component of a resolved name. Components taken from the current
// directory are used exactly as the system gave them; components of the name
// itself are matched against directory entries by their case-free form.
struct PathComponent {
  // As written (letter case kept); a new file is created under this name.
  std::string given;
  // Letters upper-cased and the dot of the ninth-character rule inserted:
  // "colors.chg" and "COLORS.CHG" are both "COLORS.CHG", "verylongname" is
  // "VERYLONG.NAME". Empty for components from the current directory.
  std::string caseFree;
  bool fromCurrentDirectory = false;
};

struct ResolvedName {
  // From the root down; the last one names the file unless namesDirectory.
  std::vector<PathComponent> components;
  // The name ends with a separator, ".", ".." or a bare drive: every
  // component is a directory and there is no file name.
  bool namesDirectory = false;
  bool lastHasWildcard = false;
  // A relative name whose current directory has not been taken yet: the
  // components are the name's own (ResolveNameForOpen).
  bool currentDirectoryPending = false;
  // For a relative name of one entry without wildcards ("COLORS.CHG",
  // "c:utils.cnf"): the name spelled in upper case. Empty otherwise. Where it
  // opens (and is no link), the case-free lookup leads to the same file,
  // because an entry spelled in upper case wins. A name with directories
  // takes the lookup, which decides about every link on the way.
  std::string upperCasePath;
};

// The longest name that resolution accepts, counted after the drive letter and
// with the dots that the ninth-character rule inserts.
constexpr std::size_t kMaxNameLength = 128;

// Turns a file name into the path it denotes; raises 64 for a name that breaks
// the rules and 68 when the current directory cannot be obtained.
//
// On this host every drive letter A to Z names the one file tree: "C:\dir\f"
// is "/dir/f", and "C:f" (a drive with a relative name) is relative to the
// current directory, as is a name without a drive. A drive that is not a
// letter does not exist here (68), and so does the current directory when the
// system cannot give it (it was removed, say). Both \ and / separate
// components. The character checks and the ninth-character rule apply to the
// name as written; the current directory that is put in front of a relative
// name is used as the system gives it and not checked, and the 128-character
// limit counts the name as written, not that directory, so that every name a
// DOS tool could use still works here whatever the depth of the directory.
// Wildcards * and ? are accepted and noted.
ResolvedName ResolveName(std::string_view name);

// The same, except that the current directory of a relative name without ".",
// ".." or empty components is left to TakeCurrentDirectory: a file that opens
// by its upper-case path needs no lookup and so no current directory. Names
// with ".." still take it at once.
ResolvedName ResolveNameForOpen(std::string_view name);

// Puts the current directory before the components of a name that waits for
// it; raises 68 when the system cannot give it. Does nothing for other names.
void TakeCurrentDirectory(ResolvedName& name);

// Raises key for a name, or 68 when its pending current directory cannot be
// taken: a check on a name reports what it would have reported had the
// current directory been taken with the name, before any check.
[[noreturn]] void RaiseForName(ResolvedName& name, MessageKey key);

// The case-free form of a directory entry's name, or nothing when the entry
// has a name that no valid file name can reach (a character that the checks
// refuse, a wildcard, a second dot); such entries are never matched.
std::optional<std::string> CaseFreeForm(std::string_view entryName);

// Whether an entry's case-free form matches a case-free pattern with
// wildcards. The base name and the extension match separately, as on a PC
// file system: * matches the rest of its part, ? one character or the end of
// the part, and a pattern without a dot matches only names without one.
bool WildcardMatches(std::string_view pattern, std::string_view caseFree);

// The path of the components, "/" for none.
std::string JoinPath(const std::vector<PathComponent>& components, std::size_t count);

}  // namespace kelvane
