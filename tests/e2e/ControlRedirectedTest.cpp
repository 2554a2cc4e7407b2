// The kelvane binary with standard input and output redirected and no terminal
// at all: the exact bytes it writes, the command lines it hands to the
// interpreter, the files it leaves and its exit status.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/BoardFixture.h"
#include "support/ControlCases.h"
#include "support/ControlTexts.h"
#include "support/RunRedirected.h"

namespace kelvane::testing {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// Feeds the input to the binary as its whole standard input, with the board as working directory.
// Without extra environment the tests look only at which interpreter calls were recorded; with
// KELVANE_TEST_RUN_COMMANDS=1 the commands really run, so their output and effects show too.
RedirectedRun RunBoard(const BoardFixture& board, std::string_view input,
                       const std::vector<std::string>& extraEnvironment = {}) {
  return RunRedirected(KELVANE_BINARY, input, board.Path(), board.Environment(extraEnvironment));
}

// Both constants are set up during static initialisation, before a test runs, so DefaultMenu and
// BbsChain must not rely on objects of another source file that are themselves initialised
// dynamically.
const std::string kDefaultMenu = DefaultMenu();
const Calls& kBbsChain = BbsChain();

TEST(StartUp, GoesOnByTheColorSwitch) {
  // Blanks around the switch do not count, but its case does: "yes" stops with status 1 before the
  // first prompt, so the typed "q" is never echoed there.
  struct Case {
    std::string firstLine;
    std::string output;
    int exitStatus;
    Calls calls;
  } const cases[] = {
      {"YES", std::string(kBanner) + Prompted("q"), 0, {}},
      {"  YES  ", std::string(kBanner) + Prompted("q"), 0, {}},
      {"NO", std::string(kBanner) + Prompted("q"), 0, {{"-c", "edit UTILS.CNF"}}},
      {"yes",
       std::string(kBanner) + "Line 1 (Color config) is unrecognizable!\r\nPlease do-over!\r\n",
       1,
       {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("first line: '" + test.firstLine + "'");
    BoardFiles files;
    files.kelvane = test.firstLine + "\r\n\r\n\r\nNIGHTOWL\r\n\r\necho after\r\nedit UTILS.CNF\r\n";
    const BoardFixture board(files);
    const RedirectedRun run = RunBoard(board, "q\r");
    // The prompt holds the time of the run, so the clock is replaced by a fixed mark before the
    // output is compared with the expected text.
    EXPECT_EQ(WithClockMasked(run.output), test.output);
    EXPECT_EQ(run.exitStatus, test.exitStatus);
    EXPECT_EQ(board.RecordedCalls(), test.calls);
  }
}

TEST(StartUp, ReadsAtMostTenUtilitiesAndStopsAtTheEndOfTheList) {
  for (const UtilityListCase& test : UtilityListCases()) {
    SCOPED_TRACE(test.name);
    BoardFiles files;
    files.extfiles = test.extfiles;
    const BoardFixture board(files);
    // "e" opens the menu, "0" leaves it and "q" ends the program, so the output holds the list
    // exactly once, with the entries that were read.
    const RedirectedRun run = RunBoard(board, "e\r0\rq\r");
    EXPECT_EQ(WithClockMasked(run.output), std::string(kBanner) + Prompted("e") +
                                               UtilityMenuText(test.entries) + "0\r\n" +
                                               Prompted("q"));
    EXPECT_EQ(run.exitStatus, 0);
  }
}

TEST(StartUp, StopsAtAMissingOrShortFileWithItsErrorAndLocation) {
  for (const FileStopCase& test : FileStopCases()) {
    SCOPED_TRACE(test.name);
    const BoardFixture board;
    // A case without contents stands for a missing file, one with contents for a file that is too
    // short.
    if (test.contents) {
      board.WriteFile(test.file, *test.contents);
    } else {
      board.RemoveFile(test.file);
    }
    const RedirectedRun run = RunBoard(board, "q\r");
    // The output is compared without masking, which works only because these stops come before a
    // clock has been printed.
    EXPECT_EQ(run.output, test.before + StopReport(test.message, test.location));
    EXPECT_EQ(run.exitStatus, test.exitStatus);
    // And on standard error the one line that says where to look.
    EXPECT_EQ(run.errors, "kelvane: error " + std::to_string(test.exitStatus) + " (" +
                              test.message + ") at " + test.location + " in '" +
                              (std::filesystem::canonical(board.Path()) / test.file).string() +
                              "'; kelvane --check says more\n");
  }
}

// Where the stop was at no board file, the line says what the program was doing.
TEST(ErrorStop, TheLineOnStandardErrorSaysWhatTheStopWasDoing) {
  const struct {
    std::string input;
    // When false, the interpreter file is made unstartable before the run. The last case needs no
    // such change: its input is empty, so the first prompt already reads past the end.
    bool interpreterStarts;
    std::string line;
  } cases[] = {
      {"b\r", false,
       "kelvane: error 5 (Illegal function call) at 0006:0001 starting the command 'go NIGHTOWL'"},
      {"s\r", false, "kelvane: error 5 (Illegal function call) at 0005:0013 starting the shell"},
      {"", true,
       "kelvane: error 62 (Input past end of file) at 0005:0009 reading a reply from an input "
       "that has ended"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.line);
    const BoardFixture board;
    if (!test.interpreterStarts) {
      // This replaces the whole mode by read-only for the owner. With no execute bit left, the
      // file cannot be started, not even by root.
      std::filesystem::permissions(board.InterpreterPath(), std::filesystem::perms::owner_read);
    }
    const RedirectedRun run = RunBoard(board, test.input);
    EXPECT_EQ(run.errors, test.line + "\n");
  }
}

// Every row of the reply table in both cases of its letter, in one run.
TEST(ShowPrompt, DispatchesEveryReplyOfTheTable) {
  const BoardFixture board;
  // The same letter means different things by who reads it: the "q" after "c" only leaves the
  // colour editor, and the final "Q" is the one that ends the program. Each "0" answers the menu
  // opened by the "e" or "E" before it.
  const RedirectedRun run = RunBoard(board, "\rx\rb\rB\re\r0\rE\r0\rs\rS\rt\rT\r?\rc\rq\rQ\r");
  EXPECT_EQ(WithClockMasked(run.output),
            std::string(kBanner) + Prompted("") + Prompted("x") + Prompted("b") + Prompted("B") +
                Prompted("e") + kDefaultMenu + "0\r\n" + Prompted("E") + kDefaultMenu + "0\r\n" +
                Prompted("s") + Prompted("S") + Prompted("t") + Prompted("T") + Prompted("?") +
                kHelpText + Prompted("c") + ColorScreenText("q") + Prompted("Q"));
  EXPECT_EQ(run.exitStatus, 0);
  // The calls come in the order typed: the board chain for "b" and "B", two starts without
  // arguments for "s" and "S", then the editor command for "t" and "T". The menus left with "0"
  // and the colour editor add none.
  Calls expected = kBbsChain;
  expected.insert(expected.end(), kBbsChain.begin(), kBbsChain.end());
  expected.push_back({});
  expected.push_back({});
  expected.push_back({"-c", "edit UTILS.CNF"});
  expected.push_back({"-c", "edit UTILS.CNF"});
  EXPECT_EQ(board.RecordedCalls(), expected);
}

TEST(ShowPrompt, LeavesLettersWithMoreAroundThemUnrecognised) {
  const BoardFixture board;
  // The third reply does quit: the blanks and the quotes around it are taken off, leaving a plain
  // q. Had it been unrecognised, another prompt would follow and the run would end with error 62
  // instead of status 0.
  const RedirectedRun run = RunBoard(board, "bb\rQ!\r \"q\" \r");
  EXPECT_EQ(WithClockMasked(run.output),
            std::string(kBanner) + Prompted("bb") + Prompted("Q!") + Prompted(" \"q\" "));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(board.RecordedCalls(), Calls{});
}

// A reply the line input rejects is asked for again below the message. At the
// command prompt the prompt line is no part of the request and is not printed
// again; the menu's request prompt is.
TEST(ReadReply, ARejectedReplyIsAskedForAgainWithTheRequestsOwnPrompt) {
  const BoardFixture board;
  const std::string redo = "\r\nRedo from start\r\n";
  // "b," is rejected for its comma and "\"1\"x" for the text after the closing quote. The retry
  // "b" then runs the board chain once, while the rejected menu reply runs nothing.
  const RedirectedRun run = RunBoard(board, "b,\rb\re\r\"1\"x\r0\rq\r");
  EXPECT_EQ(WithClockMasked(run.output), std::string(kBanner) + Prompted("b,") + redo + "b\r\n" +
                                             Prompted("e") + kDefaultMenu + "\"1\"x\r\n" + redo +
                                             "Enter external utility : 0\r\n" + Prompted("q"));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(board.RecordedCalls(), kBbsChain);
}

TEST(ShowPrompt, ReadsTheTitleAfreshForEveryPrompt) {
  const BoardFixture board;
  // The editor command rewrites the title file while the program waits for it.
  board.WriteFile("kelvane.cnf",
                  "YES\r\n\r\n\r\nNIGHTOWL\r\n\r\n\r\nprintf 'New Title\\r\\n' > UTILS.CNF\r\n");
  // The commands must really run here, as the title changes only when the shell's printf
  // overwrites UTILS.CNF. The first prompt still shows the old title and the second the new one,
  // written out below because Prompted uses the usual title.
  const RedirectedRun run = RunBoard(board, "t\rq\r", {"KELVANE_TEST_RUN_COMMANDS=1"});
  EXPECT_EQ(WithClockMasked(run.output),
            std::string(kBanner) + Prompted("t") + "<clock>:New Title>q\r\n");
}

TEST(BbsCommand, RunsGoWithAnEmptyArgumentAndEmptyCommandsInteractively) {
  BoardFiles files;
  // Seven lines of which only the switch is filled in, so the name given to go is empty as well.
  files.kelvane = "YES\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
  const BoardFixture board(files);
  const RedirectedRun run = RunBoard(board, "b\rq\r");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(board.RecordedCalls(), (Calls{{"-c", "go "}, {}, {"-c", "go kelvane"}}));
}

TEST(UtilityMenu, RunsTheChosenEntryAndListsAgain) {
  BoardFiles files;
  files.extfiles =
      "echo one\r\nu2\r\nu3\r\n\r\nu5\r\nu6\r\nu7\r\nu8\r\nu9\r\n\"echo ten, the last\"\r\n";
  const BoardFixture board(files);
  // The entry of " 1 " is run (and its output shows), "10" is the tenth entry,
  // the empty fourth entry starts the interpreter on its own; "01", "11" and
  // letters only list the menu again.
  const RedirectedRun run =
      RunBoard(board, "e\r 1 \r10\r4\r01\r11\rx\r\r0\rq\r", {"KELVANE_TEST_RUN_COMMANDS=1"});
  // The quotes around the tenth entry are not part of it, but they keep its comma from splitting
  // the line. The list appears eight times: once for "e" and once after each of the seven replies
  // before "0".
  const std::string menu = UtilityMenuText(
      {"echo one", "u2", "u3", "", "u5", "u6", "u7", "u8", "u9", "echo ten, the last"});
  EXPECT_EQ(WithClockMasked(run.output),
            std::string(kBanner) + Prompted("e") + menu + " 1 \r\none\n" + menu +
                "10\r\nten, the last\n" + menu + "4\r\n" + menu + "01\r\n" + menu + "11\r\n" +
                menu + "x\r\n" + menu + "\r\n" + menu + "0\r\n" + Prompted("q"));
  // Only three of the replies reach the interpreter. The call without arguments comes from "4",
  // the empty entry.
  EXPECT_EQ(board.RecordedCalls(), (Calls{{"-c", "echo one"}, {"-c", "echo ten, the last"}, {}}));
  EXPECT_EQ(run.exitStatus, 0);
}

TEST(ColorEditor, SavesTheFiveColoursAsNumberLines) {
  for (const ColorSaveCase& test : ColorSaveCases()) {
    SCOPED_TRACE(test.name);
    const BoardFixture board;
    board.WriteFile("COLORS.CHG", test.before);
    // Each case supplies its own typed input, expected screen text and resulting file, starting
    // from the colours written just above.
    const RedirectedRun run = RunBoard(board, test.Typed());
    EXPECT_EQ(WithClockMasked(run.output), test.Shown());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(board.ReadFile("COLORS.CHG"), test.after);
  }
}

TEST(ColorEditor, QuitsWithoutSavingAndRedrawsOnAnyOtherLetter) {
  const BoardFixture board;
  const std::string before = board.ReadFile("COLORS.CHG");
  // Two editor sessions: the first sets p to 3, redraws for "x" and for an empty reply, and leaves
  // with "Q"; the second, opened with "C", sets i to 4 and leaves with "q". The last "q" ends the
  // program.
  const RedirectedRun run = RunBoard(board, "c\rp\r3\rx\r\rQ\rC\ri\r4\rq\rq\r");
  EXPECT_EQ(WithClockMasked(run.output),
            std::string(kBanner) + Prompted("c") + ColorEdit("p", "3") + ColorScreenText("x") +
                ColorScreenText("") + ColorScreenText("Q") + Prompted("C") + ColorEdit("i", "4") +
                ColorScreenText("q") + Prompted("q"));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(board.ReadFile("COLORS.CHG"), before);
}

TEST(ColorEditor, RefusesToSaveColoursTheMainScreenWouldRefuse) {
  for (const ColorRefusalCase& test : ColorRefusalCases()) {
    SCOPED_TRACE(test.name);
    const BoardFixture board;
    const std::string before = board.ReadFile("COLORS.CHG");
    const RedirectedRun run = RunBoard(board, test.typed);
    EXPECT_EQ(WithClockMasked(run.output), std::string(kBanner) + Prompted("c") + test.afterPrompt +
                                               StopReport(test.message, test.location));
    EXPECT_EQ(run.exitStatus, test.exitStatus);
    // The refusal must come before the file is touched, so the old colours are still there after
    // the program has stopped.
    EXPECT_EQ(board.ReadFile("COLORS.CHG"), before);
  }
}

// A tmpfs mounted on a folder of the fixture, for as long as the test runs.
class SmallDisk {
 public:
  // Mounting needs privileges the test run may lack. A failure is therefore kept for the caller to
  // ask about through Mounted() and Failure(), and is not thrown.
  SmallDisk(const std::filesystem::path& at, std::string_view size) : path(at) {
    std::filesystem::create_directory(path);
    // Writable by its owner alone, as a board directory that a run as root
    // takes (tmpfs is 1777 without a mode).
    const std::string options = "size=" + std::string(size) + ",mode=0755";
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    // The text is taken at once and copied, since a later call may change errno or reuse the
    // buffer strerror returns.
    if (!mounted) failure = std::strerror(errno);
  }
  ~SmallDisk() {
    // MNT_DETACH takes the mount out of the tree at once, even if something still holds a file on
    // it open, where a plain unmount would fail as busy.
    if (mounted) umount2(path.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same path a second time.
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted; }
  const std::string& Failure() const { return failure; }

 private:
  std::filesystem::path path;
  bool mounted = false;
  std::string failure;
};

// Fills what is left of the disk with one file.
void FillDisk(const std::filesystem::path& file) {
  std::FILE* filler = std::fopen(file.c_str(), "wb");
  ASSERT_NE(filler, nullptr);
  // Without buffering each fwrite goes straight to the disk, so its result tells whether the bytes
  // fitted; a buffer would accept them and fail only later.
  std::setvbuf(filler, nullptr, _IONBF, 0);
  const std::string block(4096, 'x');
  // Whole blocks fill the disk quickly, then single bytes take up whatever is left, until not even
  // one more fits.
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
  }
  for (char byte = 'x'; std::fwrite(&byte, 1, 1, filler) == 1;) {
  }
  std::fclose(filler);
}

TEST(ColorEditor, KeepsTheOldColourFileWholeWhenTheDiskIsFull) {
  const BoardFixture board;
  const std::filesystem::path diskPath = board.Path() / "disk";
  // Declared after the board, so it is destroyed first and the mount is gone before the fixture
  // ends.
  const SmallDisk disk(diskPath, "64k");
  if (!disk.Mounted()) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.Failure()
                 << "); the full-disk save is not tested";
  }
  const BoardFiles files;
  // The pairs hold references into files, which must outlive the array.
  const std::pair<std::string_view, const std::string&> boardFiles[] = {
      {"extfiles.cnf", files.extfiles},
      {"kelvane.cnf", files.kelvane},
      {"COLORS.CHG", files.colors},
      {"UTILS.CNF", files.utils}};
  // The board files have to be in place before the filler takes the remaining space.
  for (const auto& [name, bytes] : boardFiles) board.WriteFile("disk/" + std::string(name), bytes);
  FillDisk(diskPath / "filler");

  // RunBoard would start in the fixture's folder; here the working directory is the full disk,
  // while the environment is still the fixture's.
  const RedirectedRun run =
      RunRedirected(KELVANE_BINARY, "c\rp\r12\rs\r", diskPath, board.Environment());
  EXPECT_EQ(WithClockMasked(run.output), std::string(kBanner) + Prompted("c") +
                                             ColorEdit("p", "12") + ColorScreenText("s") +
                                             StopReport("Disk full", "0010:0008"));
  EXPECT_EQ(run.exitStatus, 61);
  EXPECT_EQ(board.ReadFile("disk/COLORS.CHG"), files.colors);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(diskPath)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted; capitals come before small letters.
  // The exact list also shows that the failed save leaves no partly written extra file behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"COLORS.CHG", "UTILS.CNF", "extfiles.cnf", "filler",
                                             "kelvane.cnf"}));
}

}  // namespace
}  // namespace kelvane::testing
