/*
 * Saves two board files with WriteBoardFiles and checks what is on disk after success, refusal,
 * termination, a full disk and a directory that can't be written. Every new file is written and
 * read back first, and only then is each put in place by a sync, a rename and a sync of the
 * directory. A refusal in the first part thus leaves all the old files, while a termination in the
 * second can leave the first file new and the next one old. The tests list the directory as well,
 * to see that no temporary file remains.
 */
#include "control/setup/BoardFileWriter.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/SignalNotes.h"
#include "common/Termination.h"
#include "support/DiskCallRecord.h"
#include "support/InChildProcess.h"
#include "support/TempDirectory.h"
#include "support/WithoutRoot.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;

const std::string kOldList = "echo one\r\necho two\r\n";
const std::string kNewList = "echo one\r\necho 2\r\n";
const std::string kOldTitle = "Old title\r\n";
const std::string kNewTitle = "New title\r\n";

// Each entry carries the bytes to write and the fields they must give when read back. The order
// matters: the list is put in place before the title, and the tests below count disk calls by it.
std::vector<FileWrite> TwoFiles() {
  return {{BoardFile::kUtilityList, "extfiles.cnf", "extfiles.cnf", kNewList,
           {"echo one", "echo 2"}},
          {BoardFile::kTitle, "UTILS.CNF", "UTILS.CNF", kNewTitle, {"New title"}}};
}


void WriteOldBoard(const testing::TempDirectory& directory) {
  directory.WriteFile("extfiles.cnf", kOldList);
  directory.WriteFile("UTILS.CNF", kOldTitle);
}

TEST(WriteBoardFiles, ReadsEveryFileBackBeforeThePutsInPlaceThenPutsEachAsTheColourSaveDoes) {
  const testing::TempDirectory directory;
  WriteOldBoard(directory);
  FileChannels files;
  // Has to exist before the save so that it records the calls of both files.
  const testing::DiskCallRecording recording;
  const SaveResult saved = WriteBoardFiles(files, TwoFiles());
  EXPECT_EQ(saved.refusal, "");
  EXPECT_EQ(saved.written, (std::vector<std::string>{"extfiles.cnf", "UTILS.CNF"}));
  EXPECT_EQ(directory.ReadFile("extfiles.cnf"), kNewList);
  EXPECT_EQ(directory.ReadFile("UTILS.CNF"), kNewTitle);
  // The first two calls belong to extfiles.cnf, so their text is taken from the recording itself.
  // The third syncs the directory that both files share, and the last three put the title in
  // place.
  EXPECT_EQ(recording.StepsOf(directory.Path() / "UTILS.CNF"),
            (std::vector<std::string>{recording.Calls()[0].Describe(),
                                      recording.Calls()[1].Describe(), "fsync its directory",
                                      "fsync the file", "rename the file to UTILS.CNF",
                                      "fsync its directory"}))
      << recording.Transcript();
  EXPECT_EQ(recording.StepsOf(directory.Path() / "extfiles.cnf")[1],
            "rename the file to extfiles.cnf");
}

// What the old file was apart from its bytes stays: its name's spelling and
// its permissions (the access list and attributes go the same way, through
// the colour save's replacement: ReplacementFileTest).
TEST(WriteBoardFiles, KeepsTheSpellingAndThePermissionsOfTheOldFile) {
  const testing::TempDirectory directory;
  directory.WriteFile("extfiles.cnf", kOldList);
  // The write names UTILS.CNF but the disk has Utils.Cnf. The save has to find the old file
  // without regard to case and replace it under its own spelling.
  directory.WriteFile("Utils.Cnf", kOldTitle);
  fs::permissions(directory.Path() / "Utils.Cnf",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  FileChannels files;
  const SaveResult saved = WriteBoardFiles(files, TwoFiles());
  ASSERT_EQ(saved.refusal, "");
  EXPECT_EQ(testing::EntriesOf(directory.Path()), (std::vector<std::string>{"Utils.Cnf", "extfiles.cnf"}));
  EXPECT_EQ(directory.ReadFile("Utils.Cnf"), kNewTitle);
  EXPECT_EQ(fs::status(directory.Path() / "Utils.Cnf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(WriteBoardFiles, RefusesAFileThatReadsBackOtherwiseAndWritesNone) {
  const testing::TempDirectory directory;
  WriteOldBoard(directory);
  std::vector<FileWrite> writes = TwoFiles();
  // A comma outside quotes: the field reader gives two fields.
  writes[1].bytes = "New, title\r\n";
  // The bytes read back as "New" and "title", so field 1 differs from the one field expected. The
  // first file is in order, yet it isn't written either, since all files are checked before any is
  // put in place.
  writes[1].expected = {"New, title"};
  FileChannels files;
  const SaveResult saved = WriteBoardFiles(files, writes);
  EXPECT_EQ(saved.refusal, "UTILS.CNF: field 1 reads back otherwise than it was meant");
  EXPECT_TRUE(saved.written.empty());
  EXPECT_EQ(directory.ReadFile("extfiles.cnf"), kOldList);
  EXPECT_EQ(directory.ReadFile("UTILS.CNF"), kOldTitle);
  EXPECT_EQ(testing::EntriesOf(directory.Path()), (std::vector<std::string>{"UTILS.CNF", "extfiles.cnf"}));
}

// A termination before each disk call of the save, and before it began: every
// file is whole, the old or the new, and no new file is left behind once the
// channels are released. A file whose putting in place has begun (its sync,
// its rename, its directory's sync) is put in place; the next is not begun.
TEST(WriteBoardFiles, ATerminationAtAnyStepLeavesEachFileOldOrNewWhole) {
  constexpr std::size_t kDiskCalls = 6;
  // Steps 0 to 5 note the termination before that disk call. Step 6 has no call to wait for and
  // stands for a termination noted before the save began.
  for (std::size_t step = 0; step <= kDiskCalls; ++step) {
    SCOPED_TRACE("terminated before disk call " + std::to_string(step));
    const testing::TempDirectory directory;
    WriteOldBoard(directory);
    // A child process for each step keeps the noted signal out of the test process and out of the
    // next round.
    const int status = testing::ExitStatusInChild(
        [&] {
          FileChannels files;
          testing::DiskCallRecording recording;
          if (step == kDiskCalls) NoteTermination(SIGTERM);
          recording.BeforeCall(step, [] { NoteTermination(SIGTERM); });
          try {
            WriteBoardFiles(files, TwoFiles());
          } catch (const TerminationRequested&) {
            // Releasing the channels removes the new files not yet put in place. It must come
            // before the child ends, or the listing below would find them.
            files.ReleaseChannels();
            return 0;
          }
          return 1;
        },
        std::chrono::seconds(5));
    // Calls 0 to 2 put the first file in place, 3 to 5 the second.
    const bool firstBegun = step < kDiskCalls;
    // At steps 3 to 5 the last file is already under way, so it is finished, no file is left to
    // hold back, and the save returns normally: status 1. At the other steps TerminationRequested
    // is thrown: status 0.
    const bool secondBegun = step >= 3 && step < kDiskCalls;
    EXPECT_EQ(status, secondBegun ? 1 : 0);
    EXPECT_EQ(directory.ReadFile("extfiles.cnf"), firstBegun ? kNewList : kOldList);
    EXPECT_EQ(directory.ReadFile("UTILS.CNF"), secondBegun ? kNewTitle : kOldTitle);
    EXPECT_EQ(testing::EntriesOf(directory.Path()), (std::vector<std::string>{"UTILS.CNF", "extfiles.cnf"}));
  }
}

// On a full disk (a small file system mounted for the test) the old files stay.
TEST(WriteBoardFiles, AFullDiskKeepsTheOldFiles) {
  const testing::TempDirectory directory;
  fs::create_directory("disk");
  // Mounting needs a privilege the test may not have, and then the test is skipped instead of
  // failing.
  if (mount("kelvane-test", "disk", "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
  }
  fs::current_path("disk");
  // The old title takes 40002 bytes and the new one 30002. Together that is 70004, more than the
  // 65536 of the disk, and the old file has to stay until the new one is complete.
  const std::string oldTitle(40000, 'o');
  directory.WriteFile("disk/extfiles.cnf", kOldList);
  directory.WriteFile("disk/UTILS.CNF", oldTitle + "\r\n");
  std::vector<FileWrite> writes = TwoFiles();
  writes[1].bytes = std::string(30000, 'n') + "\r\n";
  writes[1].expected = {std::string(30000, 'n')};
  SaveResult saved;
  {
    // The block ends the life of the channels before the directory is left and its entries are
    // listed.
    FileChannels files;
    saved = WriteBoardFiles(files, writes);
  }
  // Step out again, as the paths below are relative to the directory above the mounted one.
  fs::current_path("..");
  EXPECT_EQ(saved.refusal, "UTILS.CNF: error 61 \"Disk full\"");
  EXPECT_TRUE(saved.written.empty());
  EXPECT_EQ(directory.ReadFile("disk/extfiles.cnf"), kOldList);
  EXPECT_EQ(directory.ReadFile("disk/UTILS.CNF"), oldTitle + "\r\n");
  EXPECT_EQ(testing::EntriesOf("disk"), (std::vector<std::string>{"UTILS.CNF", "extfiles.cnf"}));
  umount2("disk", MNT_DETACH);
}

TEST(WriteBoardFiles, ARefusedWriteInAReadOnlyBoardKeepsTheOldFiles) {
  const testing::TempDirectory directory;
  WriteOldBoard(directory);
  // Root may write to a directory whatever its permissions say, so the refusal can only be seen
  // without root's rights.
  testing::RunWithoutRoot(directory.Path(), [&] {
    fs::permissions(directory.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    FileChannels files;
    const SaveResult saved = WriteBoardFiles(files, TwoFiles());
    // Gives the rights back before anything is compared, so that the directory can be emptied
    // again after the test.
    fs::permissions(directory.Path(), fs::perms::owner_all);
    EXPECT_EQ(saved.refusal, "extfiles.cnf: error 75 \"Path/File access error\"");
    EXPECT_EQ(directory.ReadFile("extfiles.cnf"), kOldList);
    EXPECT_EQ(directory.ReadFile("UTILS.CNF"), kOldTitle);
  });
}

}  // namespace
}  // namespace kelvane
