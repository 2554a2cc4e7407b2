// Drives the file layer as the colour save and the reads of the board files
// do, and worse: the input bytes choose a sequence of opens for input and
// output under several spellings of a few names, number writes and reads, end
// tests, closes, resets, the close-down's release, deletes with and without
// wildcards, and changes made behind the layer's back (entries created and
// removed in other spellings, links, directories, leftover new files of killed
// saves). After every step the layer must keep its promises:
// - only the errors of the file layer are raised;
// - every spelling of a name means the same file (or none, or the same error);
// - an output channel that closes puts exactly its bytes in place, and one
//   that is released or fails leaves the old contents as they were;
// - once no output channel is open, no new file of the layer is left behind:
//   the only hidden ".new" entries are the leftovers planted here.
// The checks on contents are skipped for a file that was changed behind the
// layer's back while its channel was open.

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/KelvaneError.h"
#include "datafiles/DirectoryLookup.h"
#include "datafiles/FileChannels.h"
#include "datafiles/NameResolution.h"
#include "datafiles/NumberText.h"
#include "datafiles/TrustedLinks.h"

namespace {

using kelvane::FileChannels;
using kelvane::KelvaneError;
using kelvane::MessageKey;
namespace errors = kelvane::errors;
namespace fs = std::filesystem;

constexpr std::size_t kMaxSteps = 40;
constexpr int kChannels = 3;

const char* const kNames[] = {
    "COLORS.CHG",      "colors.chg", "Colors.Chg", "sub\\colors.chg", "SUB/COLORS.CHG",
    "Sub\\Colors.chg", "LINK.CHG",   "other.txt",  "*.CHG",           "sub\\*.*",
};
constexpr std::size_t kEntryNames = 8;  // the names before the wildcards
const std::vector<std::vector<std::string>> kSpellingGroups = {
    {"COLORS.CHG", "colors.chg", "Colors.Chg"},
    {"sub\\colors.chg", "SUB/COLORS.CHG", "Sub\\Colors.chg"},
};
const char* const kLinkTargets[] = {"COLORS.CHG", "colors.chg", "nowhere", "sub/colors.chg",
                                    "LINK.CHG"};
const char* const kDirectories[] = {"sub", "SUB", "Sub"};

std::string workDirectory;
// Where libFuzzer was started: its paths, and the file of a failing input that
// it writes, are relative to it.
fs::path startDirectory;

void RemoveWorkDirectory() {
  std::error_code ignored;
  fs::remove_all(workDirectory, ignored);
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "file layer promise broken: %s\n", what.c_str());
  std::error_code ignored;
  fs::current_path(startDirectory, ignored);
  RemoveWorkDirectory();
  std::abort();
}

void CheckError(MessageKey error) {
  switch (error) {
    case errors::kIllegalFunctionCall:
    case errors::kOverflow:
    case errors::kTypeMismatch:
    case errors::kOutOfStringSpace:
    case errors::kBadFileNameOrNumber:
    case errors::kFileNotFound:
    case errors::kBadFileMode:
    case errors::kFileAlreadyOpen:
    case errors::kDiskFull:
    case errors::kInputPastEndOfFile:
    case errors::kBadFileName:
    case errors::kTooManyFiles:
    case errors::kPathFileAccessError:
    case errors::kPathNotFound:
      return;
    default:
      Fail("error " + std::to_string(error) + " is none of the file layer's");
  }
}

// What a name means: the path of the file it reaches ("" when it reaches none)
// or the error that finding it raises.
struct Meaning {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  MessageKey error = 0;
  bool operator==(const Meaning& other) const {
    return device == other.device && inode == other.inode && error == other.error &&
           path.empty() == other.path.empty();
  }
};

Meaning MeaningOf(const std::string& name) {
  Meaning meaning;
  try {
    const kelvane::LocatedFile located = kelvane::LocateFile(kelvane::ResolveName(name));
    if (located.status != kelvane::LocatedFile::Status::kFound) return meaning;
    const std::string path = kelvane::FollowLinks(located.directory, located.entryName);
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return meaning;
    meaning.path = path;
    meaning.device = status.st_dev;
    meaning.inode = status.st_ino;
  } catch (const KelvaneError& error) {
    meaning.error = error.Key();
  }
  return meaning;
}

// The contents of the file a name means; nothing when it means none.
std::optional<std::string> ContentsOf(const std::string& name) {
  const Meaning meaning = MeaningOf(name);
  if (meaning.path.empty()) return std::nullopt;
  std::ifstream in(meaning.path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct OpenOutput {
  std::string name;
  std::optional<std::string> before;
  std::string written;
  bool changedBehind = false;
};

class Session {
 public:
  void Step(std::uint8_t operation, std::uint8_t first, std::uint8_t second);

 private:
  void Closed(int channel, bool succeeded);
  void ChangedBehind() {
    for (auto& [channel, output] : outputs) output.changedBehind = true;
  }
  void CheckSpellings() const;
  void CheckNothingLeftBehind() const;

  FileChannels files;
  std::map<int, OpenOutput> outputs;
  std::set<std::string> planted;
  friend void RunSession(const std::uint8_t*, std::size_t);
};

void Session::Closed(int channel, bool succeeded) {
  const auto found = outputs.find(channel);
  if (found == outputs.end()) return;
  const OpenOutput output = found->second;
  outputs.erase(found);
  if (output.changedBehind) return;
  const std::optional<std::string> now = ContentsOf(output.name);
  if (succeeded && now != output.written) Fail("a closed channel's bytes are not in place");
  if (!succeeded && now != output.before) Fail("a failed or released channel changed the file");
}

void Session::Step(std::uint8_t operation, std::uint8_t first, std::uint8_t second) {
  const int channel = 1 + first % kChannels;
  const std::string name = kNames[second % std::size(kNames)];
  const std::string entry = kNames[second % kEntryNames];
  MessageKey error = 0;
  switch (operation % 14) {
    case 0:
      try {
        files.OpenFile("I", channel, name);
      } catch (const KelvaneError& raised) {
        error = raised.Key();
      }
      break;
    case 1: {
      const std::optional<std::string> before = ContentsOf(name);
      try {
        files.OpenFile("O", channel, name);
        outputs[channel] = {name, before, {}, false};
      } catch (const KelvaneError& raised) {
        error = raised.Key();
      }
      break;
    }
    case 2: {
      const float value = static_cast<float>(static_cast<std::int8_t>(second)) / 4.0f;
      try {
        files.SelectOutput(channel);
        files.WriteNumberLine(value);
        outputs[channel].written += kelvane::FormatNumber(value) + " \r\n";
      } catch (const KelvaneError& raised) {
        error = raised.Key();
        // A write-out that fails releases its channel.
        if (error == errors::kDiskFull || error == errors::kPathFileAccessError) {
          Closed(channel, false);
        }
      }
      break;
    }
    case 3: {
      bool selected = false;
      try {
        files.SelectInput(channel);
        selected = true;
        float value = 0;
        files.ReadNumberField(value);
        files.EndInput();
      } catch (const KelvaneError& raised) {
        error = raised.Key();
        if (selected) files.EndInput();
      }
      break;
    }
    case 4:
      try {
        files.CloseChannels({channel});
        Closed(channel, true);
      } catch (const KelvaneError& raised) {
        error = raised.Key();
        Closed(channel, false);
      }
      break;
    case 5: {
      MessageKey failed = 0;
      try {
        files.ResetFiles();
      } catch (const KelvaneError& raised) {
        failed = error = raised.Key();
      }
      // With one failure, which channel failed is not known here.
      for (int number = 1; number <= kChannels; ++number) {
        if (failed == 0) {
          Closed(number, true);
        } else {
          outputs.erase(number);
        }
      }
      break;
    }
    case 6:
      files.ReleaseChannels();
      for (int number = 1; number <= kChannels; ++number) Closed(number, false);
      break;
    case 7:
      ChangedBehind();
      try {
        files.DeleteFiles(name);
      } catch (const KelvaneError& raised) {
        error = raised.Key();
      }
      break;
    case 8: {
      ChangedBehind();
      std::string path = entry;
      for (char& c : path) c = c == '\\' ? '/' : c;
      std::ofstream(path, std::ios::binary) << "x\r\n";
      break;
    }
    case 9: {
      ChangedBehind();
      std::string path = entry;
      for (char& c : path) c = c == '\\' ? '/' : c;
      unlink(path.c_str());
      break;
    }
    case 10: {
      std::string suffix;
      for (int i = 0; i < 6; ++i) suffix += "0a9z"[(second >> (i % 4)) & 3];
      const std::string leftover = std::string(first & 1 ? "sub/" : "") +
                                   (first & 2 ? ".colors.chg." : ".COLORS.CHG.") + suffix + ".new";
      std::ofstream(leftover, std::ios::binary) << " 1 \r\n";
      if (fs::exists(leftover)) planted.insert(fs::path(leftover).lexically_normal().string());
      break;
    }
    case 11:
      ChangedBehind();
      unlink("LINK.CHG");
      symlink(kLinkTargets[second % std::size(kLinkTargets)], "LINK.CHG");
      break;
    case 12:
      ChangedBehind();
      mkdir(kDirectories[second % std::size(kDirectories)], 0755);
      break;
    case 13:
      try {
        const int atEnd = files.AtEndOfFile(channel);
        if (atEnd != 0 && atEnd != -1) Fail("an end test that is neither -1 nor 0");
      } catch (const KelvaneError& raised) {
        error = raised.Key();
      }
      break;
  }
  if (error != 0) CheckError(error);
  CheckSpellings();
  if (outputs.empty()) CheckNothingLeftBehind();
}

void Session::CheckSpellings() const {
  for (const std::vector<std::string>& group : kSpellingGroups) {
    const Meaning first = MeaningOf(group.front());
    for (const std::string& spelling : group) {
      if (!(MeaningOf(spelling) == first)) Fail(spelling + " means another file than " + group[0]);
    }
  }
}

void Session::CheckNothingLeftBehind() const {
  for (const char* directory : {".", "sub", "SUB", "Sub"}) {
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(directory, missing)) {
      const std::string name = entry.path().filename().string();
      if (name.front() != '.' || !name.ends_with(".new")) continue;
      const std::string path = entry.path().lexically_normal().string();
      if (!planted.contains(path)) Fail("a new file was left behind: " + path);
    }
  }
}

void ClearWorkDirectory() {
  for (const auto& entry : fs::directory_iterator(workDirectory)) fs::remove_all(entry.path());
}

void RunSession(const std::uint8_t* data, std::size_t size) {
  ClearWorkDirectory();
  mkdir("sub", 0755);
  std::ofstream("COLORS.CHG", std::ios::binary) << " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n";
  std::ofstream("sub/colors.chg", std::ios::binary) << " 3 \r\n";
  Session session;
  for (std::size_t used = 0, steps = 0; used + 3 <= size && steps < kMaxSteps; used += 3, ++steps) {
    session.Step(data[used], data[used + 1], data[used + 2]);
  }
  session.files.ReleaseChannels();
  for (int number = 1; number <= kChannels; ++number) session.Closed(number, false);
  session.CheckNothingLeftBehind();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/kelvane-fuzz-files-XXXXXX";
  if (mkdtemp(pattern) == nullptr) Fail("no work directory");
  workDirectory = pattern;
  startDirectory = fs::current_path();
  std::atexit(RemoveWorkDirectory);
  return 0;
}

// The layer works in the current directory; the one libFuzzer was started in
// is back in place before it writes anything.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fs::current_path(workDirectory);
  RunSession(data, size);
  fs::current_path(startDirectory);
  return 0;
}
