#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/ChannelTestSupport.h"
#include "datafiles/FileChannels.h"
#include "datafiles/ReplacementFile.h"
#include "support/DiskCallRecord.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

using testing::DiskCallRecording;
using testing::EntriesOf;
using testing::RaisedError;
using testing::TempDirectory;

namespace fs = std::filesystem;

void WriteLines(FileChannels& files, int channel, int count) {
  for (int i = 0; i < count; ++i) {
    files.SelectOutput(channel);
    files.WriteNumberLine(static_cast<float>(i));
  }
}

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += " " + std::to_string(i) + " \r\n";
  return text;
}

TEST(PutReplacementInPlace, LeavesTheOldFileUntouchedUntilClosing) {
  TempDirectory directory;
  directory.WriteFile("COLORS.CHG", "old\r\n");
  FileChannels files;
  files.OpenFile("o", 2, "colors.chg");
  WriteLines(files, 2, 300);
  EXPECT_EQ(directory.ReadFile("COLORS.CHG"), "old\r\n");
  files.ResetFiles();
  // The existing entry keeps its name, and nothing else is left behind.
  EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"COLORS.CHG"});
  EXPECT_EQ(directory.ReadFile("COLORS.CHG"), Lines(300));
}

TEST(PutReplacementInPlace, CreatesANewFileUnderTheNameGiven) {
  TempDirectory directory;
  FileChannels files;
  files.OpenFile("o", 2, "colors.chg");
  WriteLines(files, 2, 1);
  files.CloseChannels({2});
  EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"colors.chg"});
  EXPECT_EQ(directory.ReadFile("colors.chg"), " 0 \r\n");
}

TEST(PutReplacementInPlace, LeavesAnEmptyFileWhenNothingWasWritten) {
  TempDirectory directory;
  directory.WriteFile("full.txt", "contents\r\n");
  FileChannels files;
  files.OpenFile("O", 1, "full.txt");
  files.OpenFile("O", 2, "new.txt");
  files.CloseChannels();
  EXPECT_EQ(EntriesOf("."), (std::vector<std::string>{"full.txt", "new.txt"}));
  EXPECT_EQ(directory.ReadFile("full.txt"), "");
  EXPECT_EQ(directory.ReadFile("new.txt"), "");
}

TEST(PutReplacementInPlace, KeepsThePermissionsOfTheOldFile) {
  TempDirectory directory;
  directory.WriteFile("kept.txt", "old");
  fs::permissions("kept.txt", fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_exec);
  const mode_t savedMask = umask(027);
  FileChannels files;
  files.OpenFile("O", 1, "KEPT.TXT");
  files.OpenFile("O", 2, "fresh.txt");
  files.CloseChannels();
  umask(savedMask);
  struct stat kept;
  struct stat fresh;
  ASSERT_EQ(stat("kept.txt", &kept), 0);
  ASSERT_EQ(stat("fresh.txt", &fresh), 0);
  EXPECT_EQ(kept.st_mode & 07777, 0641u);
  EXPECT_EQ(fresh.st_mode & 07777, 0640u);
}

// A colour file another user may have planted in a directory that others may
// write: the save does not keep its owner or its mode, which would leave the
// new colours to that user; one that cannot have been planted keeps both.
TEST(PutReplacementInPlace, KeepsNothingOfAFileAnotherUserMayHavePlanted) {
  if (geteuid() != 0) GTEST_SKIP() << "a file of another user can only be made as root";
  constexpr uid_t kNobody = 65534;
  const mode_t umaskBefore = umask(022);
  const struct {
    const char* name;
    mode_t directoryMode;
    uid_t owner;
    mode_t mode;
  } cases[] = {
      {"planted in a directory that others may write", 01777, 0, 0644},
      {"in a directory that only its owner may write", 0755, kNobody, 0666},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TempDirectory directory;
    ASSERT_EQ(chmod(directory.Path().c_str(), test.directoryMode), 0);
    directory.WriteFile("COLORS.CHG", "planted\r\n");
    ASSERT_EQ(chown("COLORS.CHG", kNobody, kNobody), 0);
    ASSERT_EQ(chmod("COLORS.CHG", 0666), 0);
    FileChannels files;
    files.OpenFile("O", 2, "colors.chg");
    WriteLines(files, 2, 5);
    files.CloseChannels({2});
    struct stat saved {};
    ASSERT_EQ(stat("COLORS.CHG", &saved), 0);
    EXPECT_EQ(saved.st_uid, test.owner);
    EXPECT_EQ(saved.st_mode & 07777, test.mode);
    EXPECT_EQ(directory.ReadFile("COLORS.CHG"), Lines(5));
  }
  umask(umaskBefore);
}

TEST(PutReplacementInPlace, ReplacesTheFileThatALinkLeadsTo) {
  TempDirectory directory;
  fs::create_directory("real");
  directory.WriteFile("real/target.txt", "old");
  fs::create_symlink("real/target.txt", "link.txt");
  FileChannels files;
  files.OpenFile("O", 1, "LINK.TXT");
  WriteLines(files, 1, 2);
  files.CloseChannels();
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_EQ(directory.ReadFile("real/target.txt"), Lines(2));
  EXPECT_EQ(std::distance(fs::directory_iterator("real"), fs::directory_iterator()), 1);
}

TEST(PutReplacementInPlace, WritesAFileThatVanishedWhileTheChannelWasOpen) {
  TempDirectory directory;
  directory.WriteFile("colors.chg", "old");
  FileChannels files;
  files.OpenFile("O", 2, "COLORS.CHG");
  fs::remove("colors.chg");
  WriteLines(files, 2, 1);
  files.ResetFiles();
  EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"colors.chg"});
  EXPECT_EQ(directory.ReadFile("colors.chg"), " 0 \r\n");
}

// The new file is on disk before it takes the old one's place, and the rename
// is on disk (its directory synced) before the close returns: a power cut at
// any moment leaves the old contents or the new, never an empty or a partial
// file, and a save that said it was done stays done.
TEST(PutReplacementInPlace, SyncsTheNewFileThenRenamesItThenSyncsItsDirectory) {
  struct Case {
    std::string name;
    std::string before;  // the file there was, if any
    std::string opened;  // the name the channel is opened with
    std::string saved;   // the file the save leaves
  } const cases[] = {
      {"replacing a file", "COLORS.CHG", "colors.chg", "COLORS.CHG"},
      {"a new file", "", "colors.chg", "colors.chg"},
      {"in a folder of its own", "sub/COLORS.CHG", "sub/colors.chg", "sub/COLORS.CHG"},
      {"through a link, in the folder of the file it leads to", "real/target.txt", "LINK.TXT",
       "real/target.txt"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDirectory directory;
    fs::create_directory("sub");
    fs::create_directory("real");
    fs::create_symlink("real/target.txt", "link.txt");
    if (!test.before.empty()) directory.WriteFile(test.before, "old");
    FileChannels files;
    files.OpenFile("O", 2, test.opened);
    WriteLines(files, 2, 3);
    const DiskCallRecording recording;
    files.CloseChannels({2});
    EXPECT_EQ(directory.ReadFile(test.saved), Lines(3));
    EXPECT_EQ(
        recording.StepsOf(test.saved),
        (std::vector<std::string>{"fsync the file",
                                  "rename the file to " + fs::path(test.saved).filename().string(),
                                  "fsync its directory"}))
        << recording.Transcript();
  }
}

// A rename that the system refuses (another user's file in a sticky
// directory, a directory without write access, a read-only mount): the save
// stops with its error, the old file keeps its contents and the new one is gone.
TEST(PutReplacementInPlace, ARefusedRenameStopsTheSaveAndLeavesTheOldFileAlone) {
  const struct {
    int refusal;
    MessageKey error;
  } cases[] = {{EPERM, errors::kPathFileAccessError},
               {EACCES, errors::kPathFileAccessError},
               {EROFS, errors::kPermissionDenied}};
  for (const auto [refusal, expected] : cases) {
    SCOPED_TRACE(std::strerror(refusal));
    TempDirectory directory;
    directory.WriteFile("COLORS.CHG", "old\r\n");
    FileChannels files;
    files.OpenFile("O", 2, "colors.chg");
    WriteLines(files, 2, 5);
    MessageKey error = 0;
    {
      DiskCallRecording recording;
      recording.FailCall(1, refusal);
      error = RaisedError([&] { files.CloseChannels({2}); });
      EXPECT_EQ(recording.Calls().size(), 2u) << recording.Transcript();
    }
    EXPECT_EQ(error, expected);
    EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"COLORS.CHG"});
    EXPECT_EQ(directory.ReadFile("COLORS.CHG"), "old\r\n");
    EXPECT_EQ(RaisedError([&] { files.SelectOutput(2); }), errors::kBadFileNameOrNumber);
  }
}

// Holds a file open and locked, as a save that is writing its new file does.
class LockedFile {
 public:
  explicit LockedFile(const char* path) : handle(open(path, O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(handle, 0);
    EXPECT_EQ(flock(handle, LOCK_EX | LOCK_NB), 0);
  }
  ~LockedFile() { close(handle); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

 private:
  int handle;
};

// The new files that killed saves left beside a file are removed by the next
// save of that file; nothing else is, not even what only looks like one.
TEST(CreateReplacementFile, RemovesTheNewFilesThatKilledSavesOfTheSameFileLeft) {
  TempDirectory directory;
  directory.WriteFile("COLORS.CHG", "old\r\n");
  for (const char* leftover : {".COLORS.CHG.a1b2c3.new", ".colors.chg.zzzzzz.new"}) {
    directory.WriteFile(leftover, " 1 \r\n");
  }
  const std::vector<std::string> kept = {
      ".COLORS.CHG.A1B2C3.new", ".COLORS.CHG.a1b2c.new", ".COLORS.CHG.a1b2c3.new.bak",
      ".COLORS.CHG.a1b2c3.old", ".UTILS.CNF.a1b2c3.new", "COLORS.CHG.a1b2c3.new",
      ".COLORS.CHG.held00.new", ".COLORS.CHG.a1b2c3new", "..COLORS.CHG.a1b2c3.new",
  };
  for (const std::string& name : kept) directory.WriteFile(name, "");
  fs::create_directory(".COLORS.CHG.dirdir.new");
  fs::create_symlink("COLORS.CHG", ".COLORS.CHG.linked.new");
  // Another save of the file, still writing its new file.
  const LockedFile held(".COLORS.CHG.held00.new");

  FileChannels files;
  files.OpenFile("o", 2, "colors.chg");
  WriteLines(files, 2, 1);
  files.ResetFiles();

  std::vector<std::string> expected = kept;
  expected.push_back("COLORS.CHG");
  expected.push_back(".COLORS.CHG.dirdir.new");
  expected.push_back(".COLORS.CHG.linked.new");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(EntriesOf("."), expected);
  EXPECT_EQ(directory.ReadFile("COLORS.CHG"), Lines(1));
}

// Two saves of one file at once (two programs on one board): neither takes the
// other's new file for a leftover, and the one that closes last wins.
TEST(CreateReplacementFile, LeavesTheNewFileOfASaveInProgressAlone) {
  TempDirectory directory;
  directory.WriteFile("COLORS.CHG", "old\r\n");
  FileChannels first;
  FileChannels second;
  first.OpenFile("o", 2, "colors.chg");
  WriteLines(first, 2, 1);
  second.OpenFile("o", 2, "COLORS.CHG");
  WriteLines(second, 2, 2);
  EXPECT_EQ(EntriesOf(".").size(), 3u);
  first.ResetFiles();
  EXPECT_EQ(directory.ReadFile("COLORS.CHG"), Lines(1));
  second.ResetFiles();
  EXPECT_EQ(directory.ReadFile("COLORS.CHG"), Lines(2));
  EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"COLORS.CHG"});
}

// What the close-down finds still open was broken off: nothing of it may take
// the old file's place, whether part of it reached the new file or not.
TEST(ReleaseChannels, GivesUpTheOutputThatTheProgramDidNotClose) {
  TempDirectory directory;
  directory.WriteFile("COLORS.CHG", "old\r\n");
  directory.WriteFile("UTILS.CNF", "Night Owl\r\n");
  const std::vector<std::string> before = EntriesOf(".");
  {
    FileChannels files;
    files.OpenFile("o", 2, "colors.chg");
    files.OpenFile("o", 3, "new.txt");
    // Two blocks of these have reached the new file already.
    WriteLines(files, 2, 300);
    files.OpenFile("I", 1, "UTILS.CNF");
    files.ReleaseChannels();
    EXPECT_EQ(EntriesOf("."), before);
    EXPECT_EQ(directory.ReadFile("COLORS.CHG"), "old\r\n");
    // Every channel is free again.
    files.OpenFile("I", 1, "UTILS.CNF");
    files.OpenFile("O", 2, "COLORS.CHG");
    files.OpenFile("O", 3, "new.txt");
    WriteLines(files, 2, 1);
  }
  // The layer that goes away with channels open gives them up the same way.
  EXPECT_EQ(EntriesOf("."), before);
  EXPECT_EQ(directory.ReadFile("COLORS.CHG"), "old\r\n");
}

// Writes beyond a size limit fail as on a full disk: the process file-size
// limit makes them fail with EFBIG (the signal it would send is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved{};
  sighandler_t previousHandler;
};

TEST(WriteOut, AFullDiskReleasesTheChannelAndKeepsTheOldFile) {
  TempDirectory directory;
  directory.WriteFile("colors.chg", "old\r\n");
  FileChannels files;
  MessageKey error = 0;
  {
    const FileSizeLimit limit(1000);
    files.OpenFile("O", 2, "colors.chg");
    // The third block no longer fits.
    error = RaisedError([&] { WriteLines(files, 2, 400); });
  }
  EXPECT_EQ(error, errors::kDiskFull);
  EXPECT_EQ(RaisedError([&] { files.SelectOutput(2); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"colors.chg"});
  EXPECT_EQ(directory.ReadFile("colors.chg"), "old\r\n");
}

TEST(CloseChannels, AFullDiskAtClosingReleasesTheChannelAndKeepsTheOldFile) {
  TempDirectory directory;
  directory.WriteFile("colors.chg", "old\r\n");
  FileChannels files;
  files.OpenFile("O", 2, "colors.chg");
  files.OpenFile("O", 3, "other.txt");
  WriteLines(files, 2, 5);
  WriteLines(files, 3, 5);
  MessageKey error = 0;
  {
    const FileSizeLimit limit(10);
    error = RaisedError([&] { files.ResetFiles(); });
  }
  EXPECT_EQ(error, errors::kDiskFull);
  EXPECT_EQ(RaisedError([&] { files.SelectOutput(2); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(RaisedError([&] { files.SelectOutput(3); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"colors.chg"});
  EXPECT_EQ(directory.ReadFile("colors.chg"), "old\r\n");
}

// The same on a real full disk: a small file system mounted for the test.
TEST(CloseChannels, ARealFullDiskKeepsTheOldFile) {
  TempDirectory directory;
  fs::create_directory("disk");
  if (mount("kelvane-test", "disk", "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
  }
  const std::string old(40000, 'o');
  directory.WriteFile("disk/colors.chg", old);
  FileChannels files;
  files.OpenFile("O", 2, "disk\\COLORS.CHG");
  const MessageKey error = RaisedError([&] {
    WriteLines(files, 2, 6000);
    files.ResetFiles();
  });
  EXPECT_EQ(error, errors::kDiskFull);
  EXPECT_EQ(std::distance(fs::directory_iterator("disk"), fs::directory_iterator()), 1);
  EXPECT_EQ(directory.ReadFile("disk/colors.chg"), old);
  umount2("disk", MNT_DETACH);
}

}  // namespace
}  // namespace kelvane
