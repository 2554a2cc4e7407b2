/*
 * Turns a file name as typed into path components from the root down, and supplies the comparisons
 * that match those components against directory entries. Resolve serves both entry points: it
 * strips the drive, splits at separators, applies navigation parts purely as text and gives each
 * remaining part its case-free form. The entry points differ only in whether the current directory
 * is fetched at once or may stay pending; a pending name is no path from the root until
 * TakeCurrentDirectory has run. The system is asked only for the current directory, so no entry is
 * looked up here.
 */
#include "datafiles/NameResolution.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iterator>
#include <string_view>

#include "common/Ascii.h"
#include "common/KelvaneError.h"

namespace kelvane {

namespace {

constexpr std::size_t kMaxBaseLength = 8;
constexpr std::string_view kRefusedCharacters = "\"+,:;<=>[]|";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

struct ComponentForm {
  std::string caseFree;
  std::size_t insertedDots = 0;
  bool hasWildcard = false;
};

// The case-free form of one component, or nothing when a character or a dot
// breaks the rules.
std::optional<ComponentForm> FormOf(std::string_view component) {
  ComponentForm form;
  std::size_t baseLength = 0;
  bool inExtension = false;
  for (const char c : component) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte >= 127 || kRefusedCharacters.find(c) != std::string_view::npos) {
      return std::nullopt;
    }
    if (c == '*' || c == '?') form.hasWildcard = true;
    // A written dot is handled before the length check: "colors12.chg" has a full base of eight,
    // and testing the length first would insert a dot and then refuse the written one.
    if (c == '.') {
      // An inserted dot counts too, so "verylongname.txt" is refused at its written dot.
      if (inExtension) return std::nullopt;
      inExtension = true;
      form.caseFree += '.';
      continue;
    }
    if (!inExtension && baseLength == kMaxBaseLength) {
      inExtension = true;
      form.caseFree += '.';
      ++form.insertedDots;
    }
    if (!inExtension) ++baseLength;
    form.caseFree += UpperCaseLetter(c);
  }
  return form;
}

std::vector<std::string_view> SplitComponents(std::string_view text, bool (*isSeparator)(char)) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Running to i == size pushes the final part as well: "a\b\" gives "a", "b" and an empty part,
  // and empty text gives one empty part. The parts are views into text.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || isSeparator(text[i])) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool IsSlash(char c) { return c == '/'; }

std::vector<PathComponent> CurrentDirectoryComponents() {
  std::string directory(PATH_MAX, '\0');
  while (getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) RaiseError(errors::kDeviceUnavailable);
    directory.resize(directory.size() * 2);
  }
  directory.resize(directory.find('\0'));
  std::vector<PathComponent> components;
  for (const std::string_view part : SplitComponents(directory, IsSlash)) {
    // The leading slash yields an empty part; for "/" no component remains.
    if (!part.empty()) components.push_back({std::string(part), {}, true});
  }
  return components;
}

// One part (base or extension) of a name against a pattern part.
bool PartMatches(std::string_view pattern, std::string_view part) {
  // A * ends the comparison, whatever follows it in the pattern. A ? may run past the end of the
  // part, so "AB?" matches "AB" and "ABC" but not "ABCD".
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (pattern[i] == '?') continue;
    if (i >= part.size() || pattern[i] != part[i]) return false;
  }
  return i >= part.size();
}

std::pair<std::string_view, std::string_view> SplitAtDot(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// A component that the name itself resolves, not an entry to look up: ".",
// ".." and the empty one between two separators.
bool IsNavigation(std::string_view part) { return part.empty() || part == "." || part == ".."; }

ResolvedName Resolve(std::string_view name, bool deferCurrentDirectory) {
  ResolvedName resolved;
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    const char drive = rest[0];
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) {
      RaiseError(errors::kDeviceUnavailable);
    }
    rest.remove_prefix(2);
  }
  // Taken before the leading separator is removed, so that separator counts: "C:\dir\f" has length
  // 6.
  std::size_t length = rest.size();
  const bool relative = rest.empty() || !IsSeparator(rest.front());
  if (!relative) rest.remove_prefix(1);
  const std::vector<std::string_view> parts = SplitComponents(rest, IsSeparator);
  // Navigation parts rule out deferral, since ".." may have to remove a component of the current
  // directory. A bare "c:" leaves one empty part and so counts as navigation.
  const bool asWritten = std::none_of(parts.begin(), parts.end(), IsNavigation);
  if (relative) {
    if (deferCurrentDirectory && asWritten) {
      resolved.currentDirectoryPending = true;
    } else {
      resolved.components = CurrentDirectoryComponents();
    }
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const bool last = i + 1 == parts.size();
    if (part.empty() || part == ".") {
      if (last) resolved.namesDirectory = true;
      continue;
    }
    if (part == "..") {
      // At the root, ".." has nothing to remove and stays there.
      if (!resolved.components.empty()) resolved.components.pop_back();
      if (last) resolved.namesDirectory = true;
      continue;
    }
    const std::optional<ComponentForm> form = FormOf(part);
    if (!form) RaiseForName(resolved, errors::kBadFileName);
    length += form->insertedDots;
    // Wildcards in earlier components are accepted without being flagged.
    if (last) resolved.lastHasWildcard = form->hasWildcard;
    resolved.components.push_back({std::string(part), form->caseFree, false});
  }
  if (length > kMaxNameLength) RaiseForName(resolved, errors::kBadFileName);
  if (asWritten && relative && parts.size() == 1 && !resolved.lastHasWildcard) {
    resolved.upperCasePath = UpperCaseSpelling(parts.front());
  }
  return resolved;
}

}  // namespace

ResolvedName ResolveName(std::string_view name) { return Resolve(name, false); }

ResolvedName ResolveNameForOpen(std::string_view name) { return Resolve(name, true); }

void TakeCurrentDirectory(ResolvedName& name) {
  if (!name.currentDirectoryPending) return;
  // Fetched before name is touched, so a failure leaves it pending and unchanged.
  std::vector<PathComponent> components = CurrentDirectoryComponents();
  components.insert(components.end(), std::make_move_iterator(name.components.begin()),
                    std::make_move_iterator(name.components.end()));
  name.components = std::move(components);
  name.currentDirectoryPending = false;
}

void RaiseForName(ResolvedName& name, MessageKey key) {
  TakeCurrentDirectory(name);
  RaiseError(key);
}

std::optional<std::string> CaseFreeForm(std::string_view entryName) {
  std::optional<ComponentForm> form = FormOf(entryName);
  if (!form || form->hasWildcard) return std::nullopt;
  return std::move(form->caseFree);
}

bool WildcardMatches(std::string_view pattern, std::string_view caseFree) {
  const auto [patternBase, patternExtension] = SplitAtDot(pattern);
  const auto [nameBase, nameExtension] = SplitAtDot(caseFree);
  return PartMatches(patternBase, nameBase) && PartMatches(patternExtension, nameExtension);
}

// Joins the first count components, which must not exceed their number; a smaller count gives a
// parent directory.
std::string JoinPath(const std::vector<PathComponent>& components, std::size_t count) {
  if (count == 0) return "/";
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    path += '/';
    path += components[i].given;
  }
  return path;
}

}  // namespace kelvane
