/*
 * Linked in place of fsync and rename, the wrappers run a waiting action, make the real call or
 * fail it, and then add an entry to a shared list. The list, the action and the failure are
 * file-wide because plain C functions have no object to hold them, and no lock guards them. A
 * DiskCallRecording creates the list and deletes it; without one, calls go straight through.
 */
#include "support/DiskCallRecord.h"

#include <sys/stat.h>

#include <cassert>
#include <cerrno>
#include <utility>

extern "C" {
// The linker's --wrap option sends calls of fsync to __wrap_fsync and resolves __real_fsync to the
// system's own function. It matches exact symbol names, hence the C linkage.
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __wrap_fsync(int fd);
int __wrap_rename(const char* from, const char* to);
}

namespace kelvane::testing {
namespace {

// The calls of the recording that lives, or nullptr.
std::vector<DiskCall>* recorded = nullptr;

// What runs before the call numbered actionAt is made, once.
std::function<void()> beforeAction;
std::size_t actionAt = 0;

// The call numbered failAt fails with failError in place of being made.
std::size_t failAt = 0;
// Zero means that no failure is waiting, so failAt can rest at 0 without failing the first call.
int failError = 0;

// The call's result: made, or failed as the test asked.
int Make(const std::function<int()>& call) {
  // An entry is added after its call, so the list's size is the number of the call in hand: with
  // failAt at 2, two entries exist and the third call fails.
  if (failError == 0 || recorded == nullptr || recorded->size() != failAt) return call();
  // The exchange clears the failure as it sets errno, so one FailCall fails one call.
  errno = std::exchange(failError, 0);
  return -1;
}

void RunActionBeforeCall() {
  if (recorded == nullptr || !beforeAction || recorded->size() != actionAt) return;
  // Moved out and cleared before it runs, so an action that itself calls fsync or rename does not
  // start itself again.
  const std::function<void()> action = std::move(beforeAction);
  beforeAction = nullptr;
  action();
}

DiskCall CallOn(DiskCall::Kind kind, const struct stat& status) {
  DiskCall call;
  call.kind = kind;
  call.device = status.st_dev;
  call.inode = status.st_ino;
  call.directory = S_ISDIR(status.st_mode);
  return call;
}

}  // namespace

std::string DiskCall::Describe() const {
  const std::string file = (directory ? "directory " : "file ") + std::to_string(inode);
  const std::string outcome = result == 0 ? "" : " = " + std::to_string(result);
  if (kind == Kind::kFsync) return "fsync(" + file + ")" + outcome;
  return "rename(" + file + " '" + from + "' to '" + to + "')" + outcome;
}

DiskCallRecording::DiskCallRecording() {
  assert(recorded == nullptr && "one recording at a time");
  recorded = new std::vector<DiskCall>;
}

// An action or failure whose call never came is dropped here, or it would strike in the next
// recording.
DiskCallRecording::~DiskCallRecording() {
  beforeAction = nullptr;
  failError = 0;
  delete recorded;
  recorded = nullptr;
}

// The reference is to the live list: a later recorded call can move its elements, and the end of
// the recording deletes it.
const std::vector<DiskCall>& DiskCallRecording::Calls() const { return *recorded; }

void DiskCallRecording::BeforeCall(std::size_t index, std::function<void()> action) {
  actionAt = index;
  beforeAction = std::move(action);
}

void DiskCallRecording::FailCall(std::size_t index, int error) {
  failAt = index;
  failError = error;
}

// Files are matched by device and inode, not by path, because a rename keeps the inode: a
// temporary file synced before the rename is still recognised as the saved file afterwards.
std::vector<std::string> DiskCallRecording::StepsOf(const std::filesystem::path& savedFile) const {
  struct stat file {};
  struct stat directory {};
  const std::filesystem::path parent = std::filesystem::absolute(savedFile).parent_path();
  if (stat(savedFile.c_str(), &file) != 0 || stat(parent.c_str(), &directory) != 0) {
    return {"the saved file or its directory cannot be found"};
  }
  const auto is = [](const DiskCall& call, const struct stat& status) {
    return call.device == status.st_dev && call.inode == status.st_ino;
  };
  std::vector<std::string> steps;
  for (const DiskCall& call : *recorded) {
    // Failures are sorted out first, so a failed sync of the file reads like "fsync(file 12) = -1"
    // and not as a step done.
    if (call.result != 0) {
      steps.push_back(call.Describe());
    } else if (call.kind == DiskCall::Kind::kFsync && is(call, file)) {
      steps.push_back("fsync the file");
    } else if (call.kind == DiskCall::Kind::kFsync && is(call, directory)) {
      steps.push_back("fsync its directory");
    } else if (call.kind == DiskCall::Kind::kRename && is(call, file)) {
      steps.push_back("rename the file to " + std::filesystem::path(call.to).filename().string());
    } else {
      steps.push_back(call.Describe());
    }
  }
  return steps;
}

std::string DiskCallRecording::Transcript() const {
  std::string text;
  for (const DiskCall& call : *recorded) text += call.Describe() + "\n";
  return text;
}

}  // namespace kelvane::testing

using kelvane::testing::DiskCall;
using kelvane::testing::recorded;
using kelvane::testing::RunActionBeforeCall;

int __wrap_fsync(int fd) {
  RunActionBeforeCall();
  struct stat status {};
  // A descriptor that fstat refuses still gets its call, but no entry, so it does not use up a
  // number.
  const bool known = recorded != nullptr && fstat(fd, &status) == 0;
  const int result = kelvane::testing::Make([fd] { return __real_fsync(fd); });
  if (known) {
    // Adding the entry may allocate and change errno, so the caller's value is kept and put back.
    const int error = errno;
    DiskCall call = kelvane::testing::CallOn(DiskCall::Kind::kFsync, status);
    call.result = result;
    recorded->push_back(call);
    errno = error;
  }
  return result;
}

int __wrap_rename(const char* from, const char* to) {
  RunActionBeforeCall();
  struct stat status {};
  // The status is taken first because the old path is gone after a successful rename. lstat is
  // used since rename moves a symbolic link itself, not its target.
  const bool known = recorded != nullptr && lstat(from, &status) == 0;
  const int result = kelvane::testing::Make([=] { return __real_rename(from, to); });
  if (known) {
    const int error = errno;
    DiskCall call = kelvane::testing::CallOn(DiskCall::Kind::kRename, status);
    call.from = from;
    call.to = to;
    call.result = result;
    recorded->push_back(call);
    errno = error;
  }
  return result;
}
