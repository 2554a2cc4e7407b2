// A board that another user may have written: a run as root refuses to run
// its commands (status 2, before the terminal is touched), the check names
// the file and who can change it, and any run refuses a FIFO another user
// may have put among the board files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/BoardFixture.h"
#include "support/RunRedirected.h"
#include "support/StartableByAnyone.h"
#include "support/WithoutRoot.h"

namespace kelvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCure =
    "; run kelvane as the board's own account (as the unit does with _kelvane), or give the board "
    "directory, extfiles.cnf and kelvane.cnf to root, writable by root alone\n";

RedirectedRun Kelvane(const BoardFixture& board, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& asUser = {}) {
  std::vector<std::string> command = asUser;
  command.push_back(asUser.empty() ? KELVANE_BINARY : StartableByAnyone(KELVANE_BINARY).string());
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunRedirected(command, "q\r", board.Path(), board.Environment(), [](pid_t) {});
}

std::vector<std::string> AsNobody() {
  return {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
          "--regid=" + std::to_string(kNobody), "--clear-groups"};
}

// The rule of sshd and cron for what runs as root: the board directory and
// the files with command lines are root's, and writable by root alone.
TEST(BoardTrust, ARunAsRootRefusesCommandsThatAnotherUserMayHaveWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "the rule is for a run as root";
  const struct {
    const char* name;
    std::function<void(const BoardFixture&)> make;
    std::string refusal;  // after "kelvane: "
    std::string problem;  // the check's line
  } cases[] = {
      {"a board directory that others may write",
       [](const BoardFixture& board) { ASSERT_EQ(chmod(board.Path().c_str(), 01777), 0); },
       "refusing to run as root on this board directory: group or other users may write it",
       "kelvane: the board directory: group or other users may write it; a run stops here: "
       "kelvane refuses to start as root (status 2): run it as the board's own account, or give "
       "the board directory and its command files to root, writable by root alone"},
      {"a board directory of another user",
       [](const BoardFixture& board) { ASSERT_EQ(chown(board.Path().c_str(), kNobody, 0), 0); },
       "refusing to run as root on this board directory: it belongs to user nobody",
       "kelvane: the board directory: it belongs to user nobody; a run stops here: kelvane "
       "refuses to start as root (status 2): run it as the board's own account, or give the "
       "board directory and its command files to root, writable by root alone"},
      {"a utility list of another user",
       [](const BoardFixture& board) {
         ASSERT_EQ(chown((board.Path() / "extfiles.cnf").c_str(), kNobody, kNobody), 0);
       },
       "refusing to run the commands of '*/extfiles.cnf' as root: it belongs to user nobody",
       "extfiles.cnf: its command lines are not root's alone: it belongs to user nobody; a run "
       "stops here: kelvane refuses to start as root (status 2): run it as the board's own "
       "account, or give the board directory and its command files to root, writable by root "
       "alone"},
      {"settings that others may write",
       [](const BoardFixture& board) {
         ASSERT_EQ(chmod((board.Path() / "kelvane.cnf").c_str(), 0666), 0);
       },
       "refusing to run the commands of '*/kelvane.cnf' as root: group or other users may write "
       "it",
       "kelvane.cnf: its command lines are not root's alone: group or other users may write it; a "
       "run stops here: kelvane refuses to start as root (status 2): run it as the board's own "
       "account, or give the board directory and its command files to root, writable by root "
       "alone"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const BoardFixture board;
    test.make(board);
    const RedirectedRun run = Kelvane(board, {});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.output, "") << "the terminal is not touched";
    const std::string said = test.refusal + kCure;
    // The path of a file stands where the case has a *.
    const std::size_t star = said.find('*');
    EXPECT_TRUE(run.errors.starts_with("kelvane: " + said.substr(0, star)) &&
                run.errors.ends_with(star == std::string::npos ? said : said.substr(star + 1)))
        << run.errors;
    EXPECT_TRUE(board.RecordedCalls().empty());

    const RedirectedRun check = Kelvane(board, {"--check"});
    EXPECT_NE(check.output.find("\n" + test.problem + "\n"), std::string::npos) << check.output;
    EXPECT_EQ(check.exitStatus, 1);
  }
}

// As any other user the run goes on, and the check says who else can change
// the board; another user's FIFO among the board files is refused (75).
TEST(BoardTrust, TheCheckNamesWhoElseCanChangeTheBoardAndARunRefusesTheirFifo) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other users can only be made as root";
  const BoardFixture board;
  ASSERT_EQ(chmod(board.Path().c_str(), 01777), 0);
  for (const char* name : {"extfiles.cnf", "kelvane.cnf", "COLORS.CHG", "interpreter.sh"}) {
    ASSERT_EQ(chown((board.Path() / name).c_str(), kNobody, kNobody), 0);
  }
  const RedirectedRun check = Kelvane(board, {"--check"}, AsNobody());
  for (const std::string_view line : {
           "kelvane: warning: another user can put files in the board directory: user root owns "
           "it and group or other users may write it; any of them can put one in place of a "
           "board file",
           "UTILS.CNF: warning: another user can change this file: user root owns the file; a run "
           "reads what they put there",
       }) {
    EXPECT_NE(check.output.find("\n" + std::string(line) + "\n"), std::string::npos)
        << check.output;
  }
  EXPECT_EQ(check.output.find("extfiles.cnf: warning: another user"), std::string::npos)
      << "the user's own file in the board directory, told once";
  EXPECT_EQ(check.exitStatus, 0) << check.output;

  // UTILS.CNF as a third user's FIFO, planted where others may write: a run
  // as nobody does not read it.
  constexpr uid_t kThirdUser = 12345;
  board.RemoveFile("UTILS.CNF");
  ASSERT_EQ(mkfifo((board.Path() / "UTILS.CNF").c_str(), 0666), 0);
  ASSERT_EQ(chown((board.Path() / "UTILS.CNF").c_str(), kThirdUser, kThirdUser), 0);
  const RedirectedRun planted = Kelvane(board, {"--check"}, AsNobody());
  EXPECT_NE(
      planted.output.find("\nUTILS.CNF: the file is a FIFO or a device of user uid 12345, in a "
                          "directory that others may write, so that user may have put it "
                          "there; a run does not read it; a run stops here: error 75 "
                          "\"Path/File access error\"\n"),
      std::string::npos)
      << planted.output;
  const RedirectedRun run = Kelvane(board, {}, AsNobody());
  EXPECT_EQ(run.exitStatus, 75) << run.output << run.errors;
  EXPECT_NE(run.errors.find("/UTILS.CNF'; kelvane --check says more"), std::string::npos)
      << run.errors;
}

}  // namespace
}  // namespace kelvane::testing
