// The colour save of the kelvane binary, with redirected standard input and no
// terminal, against what can go wrong around it: a termination at a chosen
// moment of the save, leftovers of saves that were killed, several spellings
// of the colour file's name, links planted by other users, and a colour file
// with an access list and an extended attribute.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"
#include "support/BoardFixture.h"
#include "support/HeldCall.h"
#include "support/RunRedirected.h"
#include "support/StartableByAnyone.h"
#include "support/WithoutRoot.h"

namespace kelvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Enters the colour editor, sets the prompt colour to 12, saves and quits.
constexpr std::string_view kSaveInput = "c\rp\r12\rs\rq\r";
const std::string kNewColors = " 12 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n";


// The new file of a save in progress: a hidden entry beside the colour file
// that was not there before the save.
std::optional<fs::path> NewColorFile(const fs::path& directory,
                                     const std::vector<std::string>& before) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".COLORS.CHG.") &&
        std::find(before.begin(), before.end(), name) == before.end()) {
      return entry.path();
    }
  }
  return std::nullopt;
}

// Runs the save held at a chosen moment, under strace: it delays the return of
// one system call of the save for a second, the test waits until the new file
// shows that the save has reached that call, then signals kelvane, which takes
// the signal as the call returns. So the signal always lands at the same point,
// whatever the machine's speed.
class HeldSave : public ::testing::Test {
 protected:
  void SetUp() override {
    strace = StraceProgram();
    if (strace.empty()) GTEST_SKIP() << "strace is not installed; the held save is not tested";
    const BoardFixture probe;
    const RedirectedRun traced = RunRedirected({strace, "-o", "/dev/null", "/bin/true"}, "",
                                               probe.Path(), probe.Environment(), [](pid_t) {});
    if (traced.exitStatus != 0) {
      GTEST_SKIP() << "strace cannot trace here (" << traced.errors
                   << "); the held save is not tested";
    }
  }

  // heldCall is held once the new file holds bytesWhenHeld bytes.
  RedirectedRun Run(const BoardFixture& board, const std::string& heldCall,
                    std::uintmax_t bytesWhenHeld, int signalNumber) const {
    bool signalled = false;
    bool stillRunning = false;
    const std::vector<std::string> before = EntriesOf(board.Path());
    // The save comes a second or two after the start; a program that ends first
    // or takes longer than this never reaches the held call. The run itself is
    // killed at kRunDeadline, which leaves the held call its second.
    constexpr auto kHoldDeadline = kRunDeadline - 2s;
    const auto giveUp = std::chrono::steady_clock::now() + kHoldDeadline;
    const auto signalWhenHeld = [&](pid_t tracer) {
      while (StillRunning(tracer) && std::chrono::steady_clock::now() < giveUp) {
        const std::optional<fs::path> newFile = NewColorFile(board.Path(), before);
        std::error_code error;
        if (newFile && fs::file_size(*newFile, error) >= bytesWhenHeld && !error) {
          const pid_t kelvane = TracedChild(tracer);
          signalled = kelvane > 0 && kill(kelvane, signalNumber) == 0;
          return;
        }
        std::this_thread::sleep_for(2ms);
      }
      stillRunning = StillRunning(tracer);
    };
    const RedirectedRun run =
        RunRedirected({strace, "-o", "/dev/null", "-e",
                       "inject=" + heldCall + ":delay_exit=1000000:when=1", KELVANE_BINARY},
                      kSaveInput, board.Path(), board.Environment({"LSAN_OPTIONS=detect_leaks=0"}),
                      signalWhenHeld);
    EXPECT_TRUE(signalled) << "gave up waiting for the save to reach " << heldCall
                           << " with the new file at " << bytesWhenHeld << " bytes: "
                           << (stillRunning ? "it had not after " +
                                                  std::to_string(kHoldDeadline.count()) + " s"
                                            : "the program ended first")
                           << "; " << run.errors;
    return run;
  }

 private:
  std::string strace;
};

TEST_F(HeldSave, ATerminationDuringTheSaveLeavesTheOldOrTheNewColoursWhole) {
  struct Case {
    std::string name;
    std::string heldCall;
    std::uintmax_t bytesWhenHeld;
    int signalNumber;
    bool newColorsKept;
  } const cases[] = {
      // The new file has just been made; the five lines are still to come.
      {"SIGTERM while the new file is made", "fchmod", 0, SIGTERM, false},
      {"SIGHUP while the new file is made", "fchmod", 0, SIGHUP, false},
      // The five lines are written and being synced: the save ends first.
      {"SIGTERM while the new file is synced", "fsync", kNewColors.size(), SIGTERM, true},
      {"SIGHUP while the new file is synced", "fsync", kNewColors.size(), SIGHUP, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const BoardFixture board;
    const std::string oldColors = board.ReadFile("COLORS.CHG");
    const std::vector<std::string> entriesBefore = EntriesOf(board.Path());
    const RedirectedRun run = Run(board, test.heldCall, test.bytesWhenHeld, test.signalNumber);
    EXPECT_EQ(run.exitStatus, 128 + test.signalNumber) << run.errors;
    EXPECT_EQ(board.ReadFile("COLORS.CHG"), test.newColorsKept ? kNewColors : oldColors);
    EXPECT_EQ(EntriesOf(board.Path()), entriesBefore);
  }
}

// Nothing can clean up after a kill -9; the next save does.
TEST_F(HeldSave, TheNextSaveRemovesWhatAKilledSaveLeft) {
  const BoardFixture board;
  const std::string oldColors = board.ReadFile("COLORS.CHG");
  const std::vector<std::string> entriesBefore = EntriesOf(board.Path());
  // Each killed save leaves its own new file and has removed the one before.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Run(board, "fchmod", 0, SIGKILL).exitStatus, 128 + SIGKILL);
    EXPECT_EQ(board.ReadFile("COLORS.CHG"), oldColors);
    EXPECT_EQ(EntriesOf(board.Path()).size(), entriesBefore.size() + 1);
  }

  const RedirectedRun saved =
      RunRedirected(KELVANE_BINARY, kSaveInput, board.Path(), board.Environment());
  EXPECT_EQ(saved.exitStatus, 0) << saved.output;
  EXPECT_EQ(board.ReadFile("COLORS.CHG"), kNewColors);
  EXPECT_EQ(EntriesOf(board.Path()), entriesBefore);
}

// The save writes "colors.chg" and every read opens "COLORS.CHG": both must
// reach the one file, also when the directory holds both spellings, and in a
// directory that can be searched but not listed.
TEST(ColorSave, WritesTheFileThatTheReadsOpen) {
  const std::string otherColors = " 3 \r\n 3 \r\n 3 \r\n 3 \r\n 3 \r\n";
  {
    SCOPED_TRACE("both spellings present");
    const BoardFixture board;
    board.WriteFile("colors.chg", otherColors);
    const RedirectedRun run =
        RunRedirected(KELVANE_BINARY, kSaveInput, board.Path(), board.Environment());
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(board.ReadFile("COLORS.CHG"), kNewColors);
    EXPECT_EQ(board.ReadFile("colors.chg"), otherColors);
  }
  {
    SCOPED_TRACE("a directory that cannot be listed");
    const BoardFixture board;
    const std::vector<std::string> entriesBefore = EntriesOf(board.Path());
    const std::string program = StartableByAnyone(KELVANE_BINARY);
    RunWithoutRoot(board.Path(), [&] {
      ASSERT_EQ(chmod(board.Path().c_str(), 0311), 0);
      const RedirectedRun run =
          RunRedirected(program, kSaveInput, board.Path(), board.Environment());
      ASSERT_EQ(chmod(board.Path().c_str(), 0755), 0);
      EXPECT_EQ(run.exitStatus, 0) << run.output;
      EXPECT_EQ(board.ReadFile("COLORS.CHG"), kNewColors);
      EXPECT_EQ(EntriesOf(board.Path()), entriesBefore);
    });
  }
}

// While the colour editor is showing, another user who may write into the
// board's directory puts a link in place of COLORS.CHG, to a file that only
// the user running Kelvane may write. The save must not overwrite that file.
// As root the run does not even start on such a directory.
TEST(ColorSave, RefusesALinkThatAnotherUserPlantedInTheBoard) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user can only be planted as root";
  constexpr uid_t kOtherUser = 12345;
  const struct {
    std::string name;
    uid_t runner;
    std::vector<std::string> command;
  } runs[] = {
      {"as root", 0, {KELVANE_BINARY}},
      {"as nobody",
       kNobody,
       {"setpriv", "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
        "--clear-groups", StartableByAnyone(KELVANE_BINARY)}},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const BoardFixture board;
    const fs::path vault = board.Path() / "vault";
    fs::create_directory(vault);
    board.WriteFile("vault/secret", "secret\n");
    for (const fs::path& path : {board.Path(), vault, vault / "secret"}) {
      ASSERT_EQ(chown(path.c_str(), run.runner, run.runner), 0);
    }
    for (const auto& entry : fs::directory_iterator(board.Path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), run.runner, run.runner), 0);
    }
    ASSERT_EQ(chmod(board.Path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(vault.c_str(), 0700), 0);
    ASSERT_EQ(chmod((vault / "secret").c_str(), 0600), 0);

    PtyOptions options;
    options.arguments = run.command;
    options.workingDirectory = board.Path();
    PtyProgram program(options);
    if (run.runner == 0) {
      const std::optional<ExitStatus> refused = program.WaitForExit();
      ASSERT_TRUE(refused) << program.Describe();
      EXPECT_EQ(*refused, ExitStatus::Code(2));
      EXPECT_TRUE(program.WaitForText("refusing to run as root on this board directory"))
          << program.Describe();
      continue;
    }
    ASSERT_TRUE(program.WaitForText("Night Owl>")) << program.Describe();
    program.Type("c");
    program.Type(keys::kEnter);
    ASSERT_TRUE(program.WaitForText("Enter letter to change:")) << program.Describe();
    fs::remove(board.Path() / "COLORS.CHG");
    fs::create_symlink("vault/secret", board.Path() / "COLORS.CHG");
    ASSERT_EQ(lchown((board.Path() / "COLORS.CHG").c_str(), kOtherUser, kOtherUser), 0);
    const std::vector<std::string> entriesBefore = EntriesOf(board.Path());
    program.Type("s");
    program.Type(keys::kEnter);
    EXPECT_TRUE(program.WaitForText("Path/File access error")) << program.Describe();
    ASSERT_TRUE(program.WaitForText("Hit any key")) << program.Describe();
    // A key typed in the prompt's short pause is discarded: one goes in every
    // little while until the program has ended.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (program.Running() && std::chrono::steady_clock::now() < deadline) {
      program.Type(" ");
      program.WaitFor([&] { return !program.Running(); }, 300ms);
    }
    const std::optional<ExitStatus> status = program.WaitForExit();
    ASSERT_TRUE(status) << program.Describe();
    EXPECT_EQ(*status, ExitStatus::Code(75));
    EXPECT_EQ(board.ReadFile("vault/secret"), "secret\n");
    EXPECT_TRUE(fs::is_symlink(board.Path() / "COLORS.CHG"));
    EXPECT_EQ(EntriesOf(board.Path()), entriesBefore);
    EXPECT_EQ(EntriesOf(vault), std::vector<std::string>{"secret"});
  }
}

// What a command prints, run through the shell in the board's directory; the
// exit status in status.
std::string Output(const std::string& command, int& status) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return text;
  }
  char block[512];
  std::size_t count;
  while ((count = fread(block, 1, sizeof block, pipe)) > 0) text.append(block, count);
  status = pclose(pipe);
  return text;
}

// The file's access list as getfacl shows it, without its comment lines.
std::string AccessList(const fs::path& file) {
  int status = 0;
  return Output("getfacl --absolute-names --omit-header --numeric '" + file.string() + "'", status);
}

// With setfacl -m u:nobody:rw the group bits of the mode are the list's mask
// (rw), not the owning group's r: copying the mode alone gave the owning group
// write access, and dropped nobody's entry and the attribute.
TEST(ColorSave, KeepsTheAccessListAndTheExtendedAttributesOfTheOldFile) {
  const BoardFixture board;
  const fs::path colors = board.Path() / "COLORS.CHG";
  ASSERT_EQ(chmod(colors.c_str(), 0640), 0);
  int listed = 0;
  int attributed = 0;
  const std::string listSaid = Output("setfacl -m u:nobody:rw '" + colors.string() + "'", listed);
  const std::string attributeSaid =
      Output("setfattr -n user.note -v keep '" + colors.string() + "'", attributed);
  if (listed != 0 || attributed != 0) {
    GTEST_SKIP() << "did not run: the temporary file system takes no access list or user "
                    "attribute here: "
                 << listSaid << attributeSaid;
  }
  const std::string listBefore = AccessList(colors);
  ASSERT_NE(listBefore.find("user:65534:rw-"), std::string::npos) << listBefore;
  ASSERT_NE(listBefore.find("group::r--"), std::string::npos) << listBefore;

  const RedirectedRun run =
      RunRedirected(KELVANE_BINARY, kSaveInput, board.Path(), board.Environment());
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
  ASSERT_EQ(board.ReadFile("COLORS.CHG"), kNewColors) << "the file was saved anew";

  EXPECT_EQ(AccessList(colors), listBefore);
  int status = 0;
  EXPECT_EQ(Output("getfattr --absolute-names --only-values -n user.note '" + colors.string() + "'",
                   status),
            "keep");
  struct stat saved {};
  ASSERT_EQ(stat(colors.c_str(), &saved), 0);
  EXPECT_EQ(saved.st_mode & 07777, 0660u) << "the group bits are the list's mask";
}

}  // namespace
}  // namespace kelvane::testing
