#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandLogFile.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kDirectoryOwner = 23456;
constexpr uid_t kOtherUser = 12345;

// A log that is not a regular file, where another user could or could not
// have put it:
//   shared/   0777 root              others may write
//   sticky/   1777 root              others may write (the kernel's own case)
//   owned/    0777 kDirectoryOwner
//   private/  0755 root              only root may write
struct SpecialLog {
  const char* name;
  enum { kFifo, kNullDevice } kind;
  uid_t owner;
  bool taken;
};

const SpecialLog kCases[] = {
    {"shared/k.log", SpecialLog::kFifo, kOtherUser, false},
    {"sticky/k.log", SpecialLog::kFifo, kOtherUser, false},
    {"owned/k.log", SpecialLog::kFifo, kOtherUser, false},
    {"shared/null.log", SpecialLog::kNullDevice, kOtherUser, false},
    {"shared/mine.log", SpecialLog::kFifo, 0, true},
    {"owned/owners.log", SpecialLog::kFifo, kDirectoryOwner, true},
    {"private/k.log", SpecialLog::kFifo, kOtherUser, true},
    {"private/null.log", SpecialLog::kNullDevice, kOtherUser, true},
};

// Run as root, who may make FIFOs and devices of other users.
TEST(OpenCommandLog, TakesAFifoOrDeviceOnlyWhereNoOtherUserCanHavePutIt) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other users can only be made as root";
  const testing::TempDirectory directory;
  const struct {
    const char* name;
    mode_t mode;
    uid_t owner;
  } directories[] = {
      {"shared", 0777, 0},
      {"sticky", 01777, 0},
      {"owned", 0777, kDirectoryOwner},
      {"private", 0755, 0},
  };
  for (const auto& folder : directories) {
    fs::create_directory(folder.name);
    ASSERT_EQ(chown(folder.name, folder.owner, 0), 0);
    ASSERT_EQ(chmod(folder.name, folder.mode), 0);
  }
  for (const SpecialLog& test : kCases) {
    SCOPED_TRACE(test.name);
    int reader = -1;
    if (test.kind == SpecialLog::kFifo) {
      ASSERT_EQ(mkfifo(test.name, 0666), 0);
      reader = open(test.name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
    } else {
      ASSERT_EQ(mknod(test.name, S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    ASSERT_EQ(chown(test.name, test.owner, 0), 0);
    std::string whyNot;
    std::unique_ptr<CommandLog> log = OpenCommandLog(test.name, whyNot);
    if (test.taken) {
      ASSERT_TRUE(log) << whyNot;
      CommandRun run;
      run.command.commandLine = "logged";
      log->Note(run);
      if (reader >= 0) {
        char got[256] = {};
        EXPECT_GT(read(reader, got, sizeof got - 1), 0);
        EXPECT_TRUE(std::string(got).ends_with(": logged\n")) << got;
      }
    } else {
      EXPECT_FALSE(log);
      EXPECT_EQ(whyNot,
                "it is a FIFO or device of another user, in a directory that others may write");
    }
    if (reader >= 0) close(reader);
  }
}

// A shell's >(command) names a pipe as /dev/fd/N, a link whose target is no
// path: it is the user's own, and taken.
TEST(OpenCommandLog, TakesAPipeNamedByItsDescriptor) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string whyNot;
  std::unique_ptr<CommandLog> log = OpenCommandLog("/dev/fd/" + std::to_string(ends[1]), whyNot);
  close(ends[1]);
  ASSERT_TRUE(log) << whyNot;
  CommandRun run;
  run.command.commandLine = "logged";
  log->Note(run);
  log.reset();
  char got[256] = {};
  EXPECT_GT(read(ends[0], got, sizeof got - 1), 0);
  EXPECT_TRUE(std::string(got).ends_with(": logged\n")) << got;
  close(ends[0]);
}

}  // namespace
}  // namespace kelvane
