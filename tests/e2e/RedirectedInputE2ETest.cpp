// Standard input redirected from a file that others read too: a command run
// after a reply, and whoever reads on from the same open file once the program
// has ended, find exactly the bytes the program did not take as keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/BoardFixture.h"
#include "support/RunRedirected.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

const std::string kDriver = KELVANE_DRIVER_DIR "/process_driver";

TEST(RedirectedInput, ACommandAfterAReplyReadsOnFromTheNextByte) {
  BoardFiles files;
  files.extfiles = "read line; printf '[%s]' \"$line\"\r\n";
  const BoardFixture board(files);
  const RedirectedRun run =
      RunRedirected(KELVANE_BINARY, "e\r1\rfor the command\n0\rq\rfor the parent", board.Path(),
                    board.Environment({"KELVANE_TEST_RUN_COMMANDS=1"}));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.output.find("[for the command]"), std::string::npos) << run.output;
  EXPECT_EQ(run.inputLeft, "for the parent");
}

TEST(RedirectedInput, EveryEndLeavesTheRestForWhoeverReadsOn) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int status;
  };
  const Case cases[] = {
      {{"reply"}, "abc\rrest\r\n", 0},
      {{"reply-then", "error"}, "abc\rrest\r\n", 53},
      {{"break"}, "abc\x03rest\r\n", 0},
      {{"reply-then", "termination"}, "abc\rrest\r\n", 128 + SIGTERM},
      {{"reply-then", "crash"}, "abc\rrest\r\n", 255},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.arguments.back());
    const TempDirectory directory;
    std::vector<std::string> command = {kDriver};
    command.insert(command.end(), testCase.arguments.begin(), testCase.arguments.end());
    const RedirectedRun run =
        RunRedirected(command, testCase.input, directory.Path(), {}, [](pid_t) {});
    EXPECT_EQ(run.exitStatus, testCase.status);
    EXPECT_EQ(run.inputLeft, "rest\r\n");
  }
}

}  // namespace
}  // namespace kelvane::testing
