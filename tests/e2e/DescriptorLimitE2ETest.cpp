// The start and a BBS call under a limit of open descriptors (ulimit -n), with
// and without a log: a limit that lets the program run must let it run with one more
// descriptor as well. With exactly two free, the signal wake-up pipe took both
// and the first board file had none ("File not found", error 53). The
// program runs without the sanitizers here, which need descriptors of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/BoardFixture.h"
#include "support/RunRedirected.h"

namespace kelvane::testing {
namespace {

struct Limit {
  int descriptors;  // ulimit -n: standard input, output and error take three
  bool log;
  int exitStatus;
  const char* saying;  // on standard output, or standard error for a log refused
};

const Limit kLimits[] = {
    // With not one free the program's libraries could not even be loaded.
    {4, false, 0, "Night Owl>"},
    {5, false, 0, "Night Owl>"},
    {6, false, 0, "Night Owl>"},
    {7, false, 0, "Night Owl>"},
    {8, false, 0, "Night Owl>"},
    // The log and a board file need one each.
    {4, true, 2, "Too many open files"},
    {5, true, 0, "Night Owl>"},
    {6, true, 0, "Night Owl>"},
    {7, true, 0, "Night Owl>"},
    {8, true, 0, "Night Owl>"},
};

TEST(DescriptorLimit, AStartThatRunsWithNFreeDescriptorsRunsWithOneMore) {
  for (const Limit& limit : kLimits) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit.descriptors) +
                 (limit.log ? " with --log" : " without a log"));
    const BoardFixture board;
    std::vector<std::string> command = {
        "/bin/sh", "-c",
        "ulimit -n " + std::to_string(limit.descriptors) + " || exit 99; exec \"$@\"", "sh",
        KELVANE_UNSANITIZED_BINARY};
    if (limit.log) command.insert(command.end(), {"--log", (board.Path() / "k.log").string()});
    const RedirectedRun run =
        RunRedirected(command, "b\rq\r", board.Path(), board.Environment(), [](pid_t) {});
    EXPECT_EQ(run.exitStatus, limit.exitStatus) << run.output << run.errors;
    const std::string& said = limit.exitStatus == 2 ? run.errors : run.output;
    EXPECT_NE(said.find(limit.saying), std::string::npos) << run.output << run.errors;
    // B runs the BBS, the command after it and the program again: three lines.
    if (limit.log && limit.exitStatus == 0) {
      const std::string log = board.ReadFile("k.log");
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
    }
  }
}

}  // namespace
}  // namespace kelvane::testing
