/*
 * Checks FileChannels against real files: opening by name and mode, reading up to the end,
 * closing, deleting, and the file that an error names. The tests work in a TempDirectory and reach
 * its entries by relative names, so it must exist before the first file is made or opened.
 * RaisedError turns a refusal into its number, with 0 for none, and a following read, end test or
 * directory listing shows the state left behind. Where permission bits decide, the body goes
 * through RunWithoutRoot; tests that need other owners or a mount skip where they cannot have
 * them.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/ChannelTestSupport.h"
#include "datafiles/FileChannels.h"
#include "support/ErrorOf.h"
#include "support/InChildProcess.h"
#include "support/TempDirectory.h"
#include "support/WithoutRoot.h"

namespace kelvane {
namespace {

using testing::EntriesOf;
using testing::RaisedError;
using testing::ReadText;
using testing::RunWithoutRoot;
using testing::TempDirectory;

namespace fs = std::filesystem;

// Looks at the entry itself, so a link counts as existing even if its target does not.
bool Exists(const char* name) { return fs::exists(fs::symlink_status(name)); }

TEST(OpenFile, TakesTheModeFromItsFirstLetterInEitherCase) {
  TempDirectory directory;
  directory.WriteFile("data.txt", "x\r\n");
  for (const char* mode : {"I", "i", "Input", "o", "O", "output"}) {
    SCOPED_TRACE(mode);
    FileChannels files;
    files.OpenFile(mode, 1, "data.txt");
    const bool input = mode[0] == 'I' || mode[0] == 'i';
    // The end test doubles as a probe of the mode: it works on an input channel and raises the bad
    // mode error on an output one.
    EXPECT_EQ(RaisedError([&] { files.AtEndOfFile(1); }), input ? 0 : errors::kBadFileMode);
    files.CloseChannels({1});
  }
}

// Reading and writing agree on the file a name means, however it is spelled:
// the upper-case spelling when it exists, else the first spelling in byte order.
TEST(OpenFile, EverySpellingOfANameMeansOneFileForReadingAndWriting) {
  TempDirectory directory;
  fs::create_directory("Sub");
  directory.WriteFile("Sub/Mixed.Txt", "mixed\r\n");
  // Upper case sorts before lower case in byte order, so without UTILS.CNF the choice among the
  // second board's three names is Utils.cnf, ahead of uTILS.CNF and utils.cnf.
  const struct {
    std::vector<const char*> entries;
    const char* meant;
  } boards[] = {
      {{"utils.cnf", "UTILS.CNF", "Utils.cnf"}, "UTILS.CNF"},
      {{"utils.cnf", "Utils.cnf", "uTILS.CNF"}, "Utils.cnf"},
      {{"utils.cnf"}, "utils.cnf"},
  };
  const char* const spellings[] = {"utils.cnf", "UTILS.CNF", "Utils.Cnf", "c:utils.cnf"};
  for (const auto& board : boards) {
    SCOPED_TRACE(board.meant);
    // A file holds its own name, so the text read tells which entry was opened.
    for (const char* entry : board.entries) directory.WriteFile(entry, std::string(entry) + "\r\n");
    FileChannels files;
    for (const char* name : spellings) {
      SCOPED_TRACE(name);
      files.OpenFile("I", 1, name);
      EXPECT_EQ(ReadText(files, 1), board.meant);
      files.CloseChannels({1});
      // Opening for output and closing without a write leaves the meant file empty. The other
      // entries must keep their text, and a wrong choice of file would show in the loop below.
      files.OpenFile("O", 2, name);
      files.CloseChannels({2});
      for (const char* entry : board.entries) {
        EXPECT_EQ(directory.ReadFile(entry),
                  entry == std::string(board.meant) ? "" : std::string(entry) + "\r\n");
      }
      // Puts the text back, since the next spelling reads the file again.
      directory.WriteFile(board.meant, std::string(board.meant) + "\r\n");
    }
    // Clears the board, because a leftover UTILS.CNF would win in the next one.
    for (const char* entry : board.entries) fs::remove(entry);
  }
  for (const char* name :
       {"Sub\\Mixed.Txt", "sub/MIXED.TXT", "SUB\\mixed.txt", "Sub\\.\\mixed.txt"}) {
    // Directory names are matched without regard to case too, with either separator and with a "."
    // step in between.
    SCOPED_TRACE(name);
    FileChannels files;
    files.OpenFile("I", 1, name);
    EXPECT_EQ(ReadText(files, 1), "mixed");
  }
  // The spelling differs from Sub/Mixed.Txt on purpose: an absolute path gets the same matching.
  const std::string absolute = (directory.Path() / "sub" / "mixed.txt").string();
  FileChannels files;
  files.OpenFile("I", 1, absolute);
  EXPECT_EQ(ReadText(files, 1), "mixed");
}

// A directory that can be searched but not listed (mode 0311) shows no
// entries to compare: the upper-case spelling, the one given and the
// lower-case one are tried in turn, for reading and writing alike.
TEST(OpenFile, InADirectoryThatCannotBeListedTriesTheSpellingsInTurn) {
  TempDirectory directory;
  fs::create_directory("board");
  directory.WriteFile("board/colors.chg", "lower\r\n");
  directory.WriteFile("board/Utils.Cnf", "mixed\r\n");
  RunWithoutRoot(directory.Path(), [&] {
    // Leaves the owner write and search permission but no read permission, so names can be opened
    // and created but not listed. Root would not be held to this.
    ASSERT_EQ(chmod("board", 0311), 0);
    FileChannels files;
    for (const char* name : {"board/COLORS.CHG", "board/colors.chg", "board/Colors.Chg"}) {
      SCOPED_TRACE(name);
      files.OpenFile("I", 1, name);
      EXPECT_EQ(ReadText(files, 1), "lower");
      files.CloseChannels({1});
    }
    // COLORS.CHG does not exist, yet writing must reach colors.chg as reading did. The listing and
    // the empty file below show that no second file was made.
    files.OpenFile("O", 2, "board/COLORS.CHG");
    files.CloseChannels({2});
    // The spellings tried are UTILS.CNF and utils.cnf, and neither is Utils.Cnf. Only the exact
    // name in the next open finds that file.
    EXPECT_EQ(RaisedError([&] { files.OpenFile("I", 1, "board/utils.cnf"); }),
              errors::kFileNotFound);
    files.OpenFile("I", 1, "board/Utils.Cnf");
    EXPECT_EQ(ReadText(files, 1), "mixed");
    files.CloseChannels({1});
    // The directory must be readable again before its entries can be listed.
    ASSERT_EQ(chmod("board", 0755), 0);
    EXPECT_EQ(EntriesOf("board"), (std::vector<std::string>{"Utils.Cnf", "colors.chg"}));
    EXPECT_EQ(directory.ReadFile("board/colors.chg"), "");
  });
}

TEST(OpenFile, WithoutACurrentDirectoryARelativeInputNameIsUnavailableBeforeAnyCheck) {
  TempDirectory directory;
  directory.WriteFile("kept.txt", "kept\r\n");
  fs::create_directory("gone");
  // Entering the directory and then removing it leaves the process with a current directory that
  // no longer has a path.
  fs::current_path("gone");
  fs::remove(fs::current_path());
  // With a valid current directory these rows would fail on different checks, such as the name,
  // the channel or the record length. Here the missing directory comes before them all.
  const struct {
    const char* name;
    int channel;
    int recordLength;
  } cases[] = {
      {"file.txt", 1, -1}, {"bad+name", 1, -1}, {"*.txt", 1, -1},
      {"file.txt", 0, -1}, {"file.txt", 1, 0},  {"..\\kept.txt", 1, -1},
  };
  FileChannels files;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RaisedError([&] { files.OpenFile("I", row.channel, row.name, row.recordLength); }),
              errors::kDeviceUnavailable);
  }
  // A name from the root needs no current directory.
  files.OpenFile("I", 1, (directory.Path() / "KEPT.TXT").string());
  EXPECT_EQ(ReadText(files, 1), "kept");
  files.CloseChannels({1});
  // Leaves the removed directory, so the process has a valid current directory again when the test
  // ends.
  fs::current_path(directory.Path());
}

// One file, one directory and channel 1 open for input on the file; channel 2
// is free before each open and must still be free after a failed one.
// An entry that differs from the name in letter case and is a link: the link
// is followed only as the rule for links in a directory that others may write
// says, however the entry was found.
TEST(OpenFile, AnEntryFoundWithoutRegardToCaseThatIsALinkGoesByTheRuleForLinks) {
  if (geteuid() != 0) GTEST_SKIP() << "a link owned by another user can only be made as root";
  TempDirectory directory;
  // Writable by all with the sticky bit, the kind of directory in which the rule for links
  // applies.
  ASSERT_EQ(chmod(directory.Path().c_str(), 01777), 0);
  directory.WriteFile("TARGET.TXT", "kept\r\n");
  // The link is in lower case and is opened in upper case, so it is found only by comparing
  // entries. Its target is a plain file that could be read directly.
  fs::create_symlink("TARGET.TXT", "title.cnf");
  constexpr uid_t kNobody = 65534;
  // Changes the owner of the link, not of its target; chown would follow the link.
  ASSERT_EQ(lchown("title.cnf", kNobody, kNobody), 0);
  FileChannels files;
  EXPECT_EQ(RaisedError([&] { files.OpenFile("I", 1, "TITLE.CNF"); }),
            errors::kPathFileAccessError);
  // The link now belongs to root, who also runs the test, and the same open succeeds. Only the
  // link's owner has changed between the two calls.
  ASSERT_EQ(lchown("title.cnf", 0, 0), 0);
  EXPECT_EQ(RaisedError([&] { files.OpenFile("I", 1, "TITLE.CNF"); }), 0);
}

// A FIFO (or device) among the board files is read only where no other user
// can have put it there, and the open never waits for a writer. In a child of
// its own, which must end well within the limit: an open that waits for a
// writer never does.
TEST(OpenFile, AFifoIsReadOnlyWhereNoOtherUserCanHavePutItAndTheOpenNeverWaits) {
  if (geteuid() != 0) GTEST_SKIP() << "a FIFO owned by another user can only be made as root";
  constexpr uid_t kNobody = 65534;
  // An error of 0 means that the open succeeds. Owner and directory mode matter together: the
  // other user's FIFO is refused in the shared directory and accepted in the one closed to others.
  const struct {
    const char* name;
    mode_t directoryMode;
    uid_t owner;
    MessageKey error;
  } cases[] = {
      {"another user's, in a directory that others may write", 01777, kNobody,
       errors::kPathFileAccessError},
      {"the user's own there", 01777, 0, 0},
      {"another user's, in a directory that only its owner may write", 0755, kNobody, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The exit status tells where the child stopped: 10 to 12 for a failed setup step, 1 for an
    // unexpected error number, 2 for a FIFO that does not read as empty, and 0 for success.
    EXPECT_EQ(testing::ExitStatusInChild(
                  [&] {
                    TempDirectory directory;
                    if (chmod(directory.Path().c_str(), test.directoryMode) != 0) return 10;
                    if (mkfifo("COLORS.CHG", 0666) != 0) return 11;
                    // Ownership is set after the FIFO is made, as root creates it under its own
                    // name first.
                    if (chown("COLORS.CHG", test.owner, test.owner) != 0) return 12;
                    FileChannels files;
                    const MessageKey error =
                        RaisedError([&] { files.OpenFile("I", 1, "colors.chg"); });
                    if (error != test.error) return 1;
                    // With no writer it reads as an empty file.
                    if (error == 0 && files.AtEndOfFile(1) != -1) return 2;
                    return 0;
                  },
                  std::chrono::seconds(5)),
              0);
  }
}

class OpenFileChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    directory.WriteFile("file.txt", "contents\r\n");
    fs::create_directory("sub");
    // Keeps channel 1 in use and file.txt open for the whole test; the cases on a busy channel and
    // on output to an open file depend on it.
    files.OpenFile("I", 1, "file.txt");
  }

  // Declared before the channels, so it is made before them and destroyed after them, and open
  // files never outlive their directory.
  TempDirectory directory;
  FileChannels files;
};

TEST_F(OpenFileChecks, RaisesTheFirstFailingCheckInOrder) {
  const struct {
    const char* what;
    std::string mode;
    int channel;
    std::string name;
    int recordLength;
    MessageKey error;
  } cases[] = {
      {"an empty mode", "", 0, "", -1, errors::kBadFileMode},
      {"an unknown mode before the name", "x", 0, "", -1, errors::kBadFileMode},
      {"an empty name before the channel", "I", 0, "", -1, errors::kBadFileNameOrNumber},
      {"a bad name before the channel", "I", 0, "bad+name", -1, errors::kBadFileName},
      {"a wildcard before the channel", "I", 0, "*.txt", -1, errors::kBadFileName},
      {"channel 0", "I", 0, "file.txt", -1, errors::kBadFileNameOrNumber},
      {"channel 256", "I", 256, "file.txt", -1, errors::kBadFileNameOrNumber},
      {"a channel in use, same file and mode", "I", 1, "file.txt", -1, errors::kFileAlreadyOpen},
      {"a channel in use before the record length", "I", 1, "file.txt", 0,
       errors::kFileAlreadyOpen},
      {"record length 0", "I", 2, "file.txt", 0, errors::kIllegalFunctionCall},
      {"record length 32768", "I", 2, "file.txt", 32768, errors::kIllegalFunctionCall},
      {"a device after the channel checks", "I", 0, "KYBD:", -1, errors::kBadFileNameOrNumber},
      {"a device before the record length", "I", 2, "lpt1:", 0, errors::kIllegalFunctionCall},
      {"a device", "O", 2, "Com1:x", -1, errors::kDeviceUnavailable},
      {"append mode after the channel checks", "A", 0, "file.txt", -1,
       errors::kBadFileNameOrNumber},
      {"append mode", "a", 2, "file.txt", -1, errors::kBadFileMode},
      {"random mode", "R", 2, "file.txt", -1, errors::kBadFileMode},
      {"binary mode", "b", 2, "file.txt", -1, errors::kBadFileMode},
      {"a missing input file", "I", 2, "missing.txt", -1, errors::kFileNotFound},
      {"a missing directory for input", "I", 2, "nodir/file.txt", -1, errors::kPathNotFound},
      {"a missing directory for output", "O", 2, "nodir\\new.txt", -1, errors::kPathNotFound},
      {"a file as a directory", "O", 2, "file.txt\\new.txt", -1, errors::kPathNotFound},
      {"a directory for input", "I", 2, "sub", -1, errors::kPathFileAccessError},
      {"a directory for output", "O", 2, "SUB", -1, errors::kPathFileAccessError},
      {"a name ending in a separator", "I", 2, "sub\\", -1, errors::kPathFileAccessError},
      {"output to a file open for input", "O", 2, "file.txt", -1, errors::kFileAlreadyOpen},
      {"output to it under another case", "O", 2, "FILE.TXT", -1, errors::kFileAlreadyOpen},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(
        RaisedError([&] { files.OpenFile(row.mode, row.channel, row.name, row.recordLength); }),
        row.error);
    // A failed open must not leave channel 2 half open, or the rows after it would fail as a
    // channel in use.
    EXPECT_EQ(RaisedError([&] { files.AtEndOfFile(2); }), errors::kBadFileNameOrNumber);
  }
  // Nothing was created by the failed output opens.
  EXPECT_FALSE(Exists("new.txt"));
  // The two entries are file.txt and sub from the setup; a third would be a file left by a refused
  // open.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

// Reads on the two channels are interleaved, so a shared position would give "c" instead of "a" on
// channel 255. At the end channel 2 has used up all three fields while 255 has only read one. 255
// is also the highest channel number, as 256 is refused above.
TEST_F(OpenFileChecks, OpensOneFileUnderSeveralInputChannelsEachWithItsPosition) {
  directory.WriteFile("two.txt", "a,b,c\r\n");
  files.OpenFile("I", 2, "two.txt");
  files.OpenFile("I", 255, "TWO.TXT");
  EXPECT_EQ(ReadText(files, 2), "a");
  EXPECT_EQ(ReadText(files, 2), "b");
  EXPECT_EQ(ReadText(files, 255), "a");
  EXPECT_EQ(ReadText(files, 2), "c");
  EXPECT_EQ(files.AtEndOfFile(2), -1);
  EXPECT_EQ(files.AtEndOfFile(255), 0);
}

TEST_F(OpenFileChecks, RefusesASecondOutputChannelOnOneFile) {
  // The file does not exist yet, and the second open spells it differently. The clash must still
  // be noticed, so comparing existing entries alone would not do.
  files.OpenFile("O", 2, "new.txt");
  EXPECT_EQ(RaisedError([&] { files.OpenFile("O", 3, "NEW.TXT"); }), errors::kFileAlreadyOpen);
  directory.WriteFile("old.txt", "old\r\n");
  files.OpenFile("O", 4, "old.txt");
  EXPECT_EQ(RaisedError([&] { files.OpenFile("o", 5, "Old.Txt"); }), errors::kFileAlreadyOpen);
  // Input makes no such test.
  files.OpenFile("I", 6, "old.txt");
  // Channel 4 is still open for output on this file, and the old text is read all the same: the
  // new contents take its place only later.
  EXPECT_EQ(ReadText(files, 6), "old");
  // Also when the old file has vanished since the first channel was opened,
  // both would put their new file in its place.
  fs::remove("old.txt");
  EXPECT_EQ(RaisedError([&] { files.OpenFile("o", 5, "OLD.TXT"); }), errors::kFileAlreadyOpen);
}

// Lowers the limit of open descriptors to the ones in use, for one call.
MessageKey ErrorWithNoFreeHandle(const std::function<void()>& call) {
  // The undefined-behaviour checker needs a descriptor the first time it checks
  // the type of a caught error; let it do so while there still is one.
  RaisedError([] { RaiseError(errors::kFileNotFound); });
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  // An open returns the lowest free number, so the descriptors below it are all in use. The limit
  // is one above the highest number allowed, so setting it to this number leaves none to give out,
  // while descriptors already open keep working.
  const int lowestFree = open("/dev/null", O_RDONLY);
  close(lowestFree);
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
  setrlimit(RLIMIT_NOFILE, &lowered);
  const MessageKey error = RaisedError(call);
  // RaisedError has caught the expected error by now, so this line is reached and later opens have
  // descriptors again.
  setrlimit(RLIMIT_NOFILE, &saved);
  return error;
}

TEST_F(OpenFileChecks, WithoutAFreeHandleInputIsNotFoundAndOutputTooManyFiles) {
  // The same shortage shows as a different error by mode: not found for input, too many files for
  // output.
  EXPECT_EQ(ErrorWithNoFreeHandle([&] { files.OpenFile("I", 2, "file.txt"); }),
            errors::kFileNotFound);
  EXPECT_EQ(ErrorWithNoFreeHandle([&] { files.OpenFile("O", 2, "new.txt"); }),
            errors::kTooManyFiles);
  EXPECT_FALSE(Exists("new.txt"));
  // With the limit restored, channel 2 opens normally, so the two failures left nothing in it.
  files.OpenFile("I", 2, "file.txt");
  EXPECT_EQ(ReadText(files, 2), "contents");
}

TEST_F(OpenFileChecks, OutputToARunningProgramIsPermissionDenied) {
  // The test's own executable is certain to be running, and Linux refuses to open a running
  // program for writing.
  const fs::path program = fs::read_symlink("/proc/self/exe");
  // Without write permission the open would fail for that reason, and the case under test would
  // never be reached.
  if (access(program.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "the test program is not writable here, so the refusal is another one";
  }
  const auto sizeBefore = fs::file_size(program);
  fs::create_symlink(program, "program");
  EXPECT_EQ(RaisedError([&] { files.OpenFile("O", 2, "program"); }), errors::kPermissionDenied);
  // An unchanged size shows that the refused open did not cut the program short.
  EXPECT_EQ(fs::file_size(program), sizeBefore);
}

TEST_F(OpenFileChecks, OutputToAReadOnlyFileIsAnAccessError) {
  directory.WriteFile("locked.txt", "keep\r\n");
  // Only the owner's read permission is left. Root could write the file regardless, which is why
  // the open runs without root.
  fs::permissions("locked.txt", fs::perms::owner_read);
  RunWithoutRoot(directory.Path(), [&] {
    EXPECT_EQ(RaisedError([&] { files.OpenFile("O", 2, "locked.txt"); }),
              errors::kPathFileAccessError);
    EXPECT_EQ(directory.ReadFile("locked.txt"), "keep\r\n");
  });
}

TEST(AtEndOfFile, RefusesChannelsThatAreNotOpenForInput) {
  TempDirectory directory;
  FileChannels files;
  files.OpenFile("O", 2, "out.txt");
  // 0 and 256 lie outside the range, while 1, 3 and 255 are merely unopened; the error is the same
  // for both kinds.
  for (const int channel : {0, 1, 3, 255, 256}) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(RaisedError([&] { files.AtEndOfFile(channel); }), errors::kBadFileNameOrNumber);
  }
  // An open channel of the wrong mode gets its own error, apart from a channel that is not open.
  EXPECT_EQ(RaisedError([&] { files.AtEndOfFile(2); }), errors::kBadFileMode);
}

TEST(AtEndOfFile, StaysTrueOnceTheEndWasMet) {
  TempDirectory directory;
  directory.WriteFile("data.txt", "a\r\n");
  FileChannels files;
  files.OpenFile("I", 1, "data.txt");
  EXPECT_EQ(ReadText(files, 1), "a");
  // This call meets the end, and from here on the channel keeps that answer whatever happens to
  // the file.
  EXPECT_EQ(files.AtEndOfFile(1), -1);
  // Data added after the end was met is not read any more.
  directory.WriteFile("data.txt", "a\r\nb\r\n");
  EXPECT_EQ(files.AtEndOfFile(1), -1);
  EXPECT_EQ(RaisedError([&] { ReadText(files, 1); }), errors::kInputPastEndOfFile);
}

TEST(SelectInput, RefusesChannelsThatAreNotOpenForInput) {
  TempDirectory directory;
  FileChannels files;
  files.OpenFile("O", 2, "out.txt");
  EXPECT_EQ(RaisedError([&] { files.SelectInput(1); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(RaisedError([&] { files.SelectInput(0); }), errors::kBadFileNameOrNumber);
  // For an output channel SelectInput raises the error for reading past the end, where AtEndOfFile
  // raises the one for a bad mode. Callers that tell errors apart must know which call came first.
  EXPECT_EQ(RaisedError([&] { files.SelectInput(2); }), errors::kInputPastEndOfFile);
}

TEST(CloseChannels, IgnoresChannelsThatAreNotOpenAndClosesAllForAnEmptyList) {
  TempDirectory directory;
  directory.WriteFile("data.txt", "a\r\n");
  FileChannels files;
  files.OpenFile("I", 1, "data.txt");
  files.OpenFile("I", 7, "data.txt");
  files.OpenFile("O", 200, "out.txt");
  // Only 7 is open among these. The numbers outside the range and the unopened 3 are passed over
  // without an error and without keeping 7 from being closed.
  files.CloseChannels({3, 0, 300, 7});
  EXPECT_EQ(RaisedError([&] { files.AtEndOfFile(7); }), errors::kBadFileNameOrNumber);
  // Channel 1 was not in the list, so it still reads the file that it shares with 7.
  EXPECT_EQ(files.AtEndOfFile(1), 0);
  files.CloseChannels();
  EXPECT_EQ(RaisedError([&] { files.AtEndOfFile(1); }), errors::kBadFileNameOrNumber);
  // Nothing was written to channel 200, yet closing it leaves an empty file in place.
  EXPECT_TRUE(Exists("out.txt"));
  // Every number is free again.
  files.OpenFile("I", 1, "data.txt");
  files.OpenFile("O", 200, "out.txt");
}

TEST(CloseChannels, ClosesTheChannelOfABrokenOffReadStatement) {
  TempDirectory directory;
  directory.WriteFile("data.txt", "");
  FileChannels files;
  files.OpenFile("I", 1, "data.txt");
  // No EndInput follows, because the read below raises first and breaks the statement off.
  files.SelectInput(1);
  std::string text;
  EXPECT_EQ(RaisedError([&] { files.ReadTextField(text); }), errors::kInputPastEndOfFile);
  // Closing must also drop the unfinished statement; the same channel then opens and answers as if
  // new.
  files.CloseChannels();
  files.OpenFile("I", 1, "data.txt");
  EXPECT_EQ(files.AtEndOfFile(1), -1);
}

TEST(DeleteFiles, DeletesTheFileANameReachesInAnyCase) {
  TempDirectory directory;
  directory.WriteFile("COLORS.CHG", "1\r\n");
  directory.WriteFile("other.chg", "2\r\n");
  FileChannels files;
  files.DeleteFiles("colors.chg");
  EXPECT_FALSE(Exists("COLORS.CHG"));
  EXPECT_TRUE(Exists("other.chg"));
}

TEST(DeleteFiles, RaisesFileNotFoundWhenNothingMatches) {
  TempDirectory directory;
  fs::create_directory("sub");
  directory.WriteFile(".hidden", "");
  FileChannels files;
  // Nothing here counts as a match. The directory is not an ordinary file, and .hidden is not
  // found even by its exact name, so "*.*" has nothing to delete either.
  for (const char* name :
       {"colors.chg", "*.chg", "nodir\\x.txt", "sub", "sub\\", ".hidden", "*.*"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RaisedError([&] { files.DeleteFiles(name); }), errors::kFileNotFound);
  }
  // A malformed name is reported as such, before any question of whether it exists.
  EXPECT_EQ(RaisedError([&] { files.DeleteFiles("a+b"); }), errors::kBadFileName);
}

TEST(DeleteFiles, DeletesTheOrdinaryFilesThatMatchTheWildcards) {
  // A pattern without a dot takes only names without one, so "*" deletes just NOTES, whereas "*.*"
  // takes NOTES as well as names with one extension. long.tar.chg, with its two dots, the hidden
  // file and the directory sub.chg survive all the patterns.
  const struct {
    const char* pattern;
    std::vector<std::string> left;
  } cases[] = {
      {"*.chg", {".hidden.chg", "NOTES", "c.txt", "long.tar.chg", "sub.chg"}},
      {"*", {".hidden.chg", "B.CHG", "a.chg", "c.txt", "long.tar.chg", "sub.chg"}},
      {"?.TXT", {".hidden.chg", "B.CHG", "NOTES", "a.chg", "long.tar.chg", "sub.chg"}},
      {"*.*", {".hidden.chg", "long.tar.chg", "sub.chg"}},
      {"sub.chg\\*.*",
       {".hidden.chg", "B.CHG", "NOTES", "a.chg", "c.txt", "long.tar.chg", "sub.chg"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.pattern);
    // A fresh directory for each pattern, since the deletions of one would spoil the next.
    TempDirectory directory;
    for (const char* name : {"a.chg", "B.CHG", "c.txt", "NOTES", ".hidden.chg", "long.tar.chg"}) {
      directory.WriteFile(name, "x");
    }
    fs::create_directory("sub.chg");
    directory.WriteFile("sub.chg/inner", "x");
    FileChannels files;
    // The last pattern works inside sub.chg, so the outer listing stays complete. That inner was
    // matched shows in the absence of a file-not-found error.
    files.DeleteFiles(row.pattern);
    EXPECT_EQ(EntriesOf("."), row.left);
  }
}

TEST(DeleteFiles, RefusesAFileThatIsOpen) {
  TempDirectory directory;
  directory.WriteFile("open.txt", "x");
  FileChannels files;
  files.OpenFile("I", 1, "OPEN.TXT");
  EXPECT_EQ(RaisedError([&] { files.DeleteFiles("open.txt"); }), errors::kFileAlreadyOpen);
  // A wildcard that reaches an open file is refused just like its plain name.
  EXPECT_EQ(RaisedError([&] { files.DeleteFiles("*.TXT"); }), errors::kFileAlreadyOpen);
  EXPECT_TRUE(Exists("open.txt"));
  // A new file that an output channel has not yet put in place is open too.
  files.OpenFile("O", 2, "new.txt");
  EXPECT_EQ(RaisedError([&] { files.DeleteFiles("NEW.TXT"); }), errors::kFileAlreadyOpen);
  EXPECT_EQ(RaisedError([&] { files.DeleteFiles("n*.*"); }), errors::kFileAlreadyOpen);
  files.CloseChannels();
  // Closing puts new.txt in place and releases open.txt, so one pattern now deletes both.
  files.DeleteFiles("*.txt");
  EXPECT_FALSE(Exists("open.txt"));
  EXPECT_FALSE(Exists("new.txt"));
}

TEST(DeleteFiles, ARefusedDeletionIsAnAccessError) {
  TempDirectory directory;
  fs::create_directory("locked");
  directory.WriteFile("locked/file.txt", "x");
  // Deleting an entry needs write permission on its directory, not on the file, so this takes away
  // the directory's.
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
  RunWithoutRoot(directory.Path(), [&] {
    FileChannels files;
    EXPECT_EQ(RaisedError([&] { files.DeleteFiles("locked\\file.txt"); }),
              errors::kPathFileAccessError);
  });
  // Gives the permissions back, so that the file can be checked and the directory cleaned up.
  fs::permissions("locked", fs::perms::owner_all);
  EXPECT_TRUE(Exists("locked/file.txt"));
}

// A write-protected disk: a read-only file system mounted for the test.
TEST(OpenFile, AWriteProtectedDiskIsPermissionDenied) {
  TempDirectory directory;
  fs::create_directory("disk");
  // Mounting needs privileges that a test run may lack, so a refusal skips the test instead of
  // failing it.
  if (mount("kelvane-test", "disk", "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
  }
  directory.WriteFile("disk/old.txt", "old\r\n");
  // The file has to be written first, so the disk becomes read-only in a second step.
  const int remounted = mount("kelvane-test", "disk", "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k");
  // Saved at once, because the unmount below may change errno before the message is made.
  const int remountError = errno;
  if (remounted == 0) {
    FileChannels files;
    EXPECT_EQ(RaisedError([&] { files.OpenFile("O", 1, "disk\\old.txt"); }),
              errors::kPermissionDenied);
    EXPECT_EQ(RaisedError([&] { files.OpenFile("O", 1, "disk\\new.txt"); }),
              errors::kPermissionDenied);
    EXPECT_EQ(RaisedError([&] { files.DeleteFiles("disk\\old.txt"); }), errors::kPermissionDenied);
    // Reading, with the name matched in another case, still works on the protected disk.
    files.OpenFile("I", 1, "disk\\OLD.TXT");
    EXPECT_EQ(ReadText(files, 1), "old");
    files.CloseChannels();
  }
  // Runs whether or not the remount worked, and before the skip, so that no mount stays behind in
  // the temporary directory.
  umount2("disk", MNT_DETACH);
  if (remounted != 0) GTEST_SKIP() << "cannot remount read-only: " << std::strerror(remountError);
}

// The error of an operation on a file names the file by the name the program
// gave, in the current directory, for the line after an error stop.
TEST(FileChannels, AnErrorOfAnOperationOnAFileNamesTheFile) {
  TempDirectory directory;
  directory.WriteFile("SHORT.TXT", "a\r\n");
  directory.WriteFile("NUMBER.TXT", "1E39\r\n");
  // Links in the path are resolved, as the current directory is reported without them.
  const std::string here = fs::canonical(directory.Path()).string();
  // The expected name keeps the spelling given to the call: short.txt, although the file on disk
  // is SHORT.TXT, and none.* with its wildcard. A full path is taken as it is, with no directory
  // put before it.
  const struct {
    const char* name;
    std::function<void(FileChannels&)> operation;
    std::string file;
  } cases[] = {
      {"an open", [](FileChannels& files) { files.OpenFile("I", 1, "missing.cnf"); },
       here + "/missing.cnf"},
      {"a read past the end",
       [](FileChannels& files) {
         files.OpenFile("I", 1, "short.txt");
         std::string field;
         // The loop has no exit of its own. The first pass reads "a", and the second raises the
         // error that ends it.
         for (;;) {
           files.SelectInput(1);
           files.ReadTextField(field);
           files.EndInput();
         }
       },
       here + "/short.txt"},
      {"a number read",
       [](FileChannels& files) {
         files.OpenFile("I", 2, "NUMBER.TXT");
         files.SelectInput(2);
         float number = 0;
         // 1E39 is beyond the largest float, about 3.4E38, so the read raises an error after the
         // file has been opened successfully.
         files.ReadNumberField(number);
       },
       here + "/NUMBER.TXT"},
      {"a delete", [](FileChannels& files) { files.DeleteFiles("none.*"); }, here + "/none.*"},
      {"an open by its full path",
       [](FileChannels& files) { files.OpenFile("I", 1, "/no/such/dir/x.cnf"); },
       "/no/such/dir/x.cnf"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // New channels for each case, because an operation that raises leaves its file open and its
    // read statement unfinished.
    FileChannels files;
    const KelvaneError::Subject subject = testing::SubjectOf([&] { testCase.operation(files); });
    EXPECT_EQ(subject.kind, KelvaneError::Subject::Kind::kBoardFile);
    EXPECT_EQ(subject.text, testCase.file);
  }
  FileChannels files;
  EXPECT_EQ(testing::SubjectOf([&] { files.SelectInput(3); }).kind,
            KelvaneError::Subject::Kind::kNone)
      << "a channel that is not open is no file";
}

}  // namespace
}  // namespace kelvane
