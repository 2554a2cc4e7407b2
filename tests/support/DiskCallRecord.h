#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kelvane::testing {

// The calls that put data on disk for good, as the program's own code made
// them: its fsync and rename calls are linked to recorders that note each one
// and then make it, or fail it where a test says so (tests/CMakeLists.txt links the test programs
// that use this with --wrap=fsync,--wrap=rename). The system's libraries, the standard library's
// filesystem among them, are not recorded.
struct DiskCall {
  enum class Kind { kFsync, kRename };
  Kind kind = Kind::kFsync;
  // The file synced, or the file renamed, as it was when the call was made.
  dev_t device = 0;
  ino_t inode = 0;
  bool directory = false;
  // kRename: the old and the new path, as given.
  std::string from;
  std::string to;
  int result = 0;

  // A readable form for failure messages, e.g. `fsync(directory 1234)`.
  std::string Describe() const;
};

// Records the calls made while it lives (one at a time).
class DiskCallRecording {
 public:
  DiskCallRecording();
  ~DiskCallRecording();
  DiskCallRecording(const DiskCallRecording&) = delete;
  DiskCallRecording& operator=(const DiskCallRecording&) = delete;

  const std::vector<DiskCall>& Calls() const;
  // The calls as steps of putting a file in place, named against the file as
  // it is now (after the save): "fsync the file", "rename the file to NAME"
  // (the name the rename gave it), "fsync its directory"; any other call as
  // Describe() has it.
  std::vector<std::string> StepsOf(const std::filesystem::path& savedFile) const;
  // Runs action just before the call numbered index (from 0) is made: a
  // termination noted at a chosen step of a save.
  void BeforeCall(std::size_t index, std::function<void()> action);
  // Has the call numbered index (from 0) fail with the error given, without
  // making it, as the system would refuse it (a rename in a sticky directory
  // of another user's file, a device that fails the sync); it is recorded
  // with the result -1.
  void FailCall(std::size_t index, int error);

  // Every call, one Describe() per line.
  std::string Transcript() const;
};

}  // namespace kelvane::testing
