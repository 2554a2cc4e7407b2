#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "console/posix/WriteFully.h"
#include "console/posix/signals/Signals.h"
#include "support/InChildProcess.h"

namespace kelvane {
namespace {

// A pipe whose buffer is full: a blocking write to it waits for its reader.
struct FullPipe {
  FullPipe() {
    if (pipe(ends) != 0) return;
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    const std::string block(4096, 'f');
    while (write(ends[1], block.data(), block.size()) > 0) {
    }
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) & ~O_NONBLOCK);
  }
  int ends[2] = {-1, -1};
};

TEST(WriteFully, GivesUpAReaderThatTakesNothingOnceATerminationIsPending) {
  EXPECT_EQ(testing::ExitStatusInChild(
                [] {
                  InstallSignalHandlers();
                  const FullPipe full;
                  raise(SIGTERM);
                  return WriteFully(full.ends[1], std::string(4096, 'x')) == EINTR ? 0 : 1;
                },
                std::chrono::seconds(2)),
            0);
}

// A slow terminal is not cut short in the close-down: what it takes, a little
// at a time, goes on being written.
TEST(WriteFully, WritesEverythingToAReaderThatStillTakesBytesWithATerminationPending) {
  EXPECT_EQ(testing::ExitStatusInChild(
                [] {
                  InstallSignalHandlers();
                  FullPipe full;
                  // Until the writer closes its end.
                  std::thread slowReader([&] {
                    char block[4096];
                    do {
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    } while (read(full.ends[0], block, sizeof block) > 0);
                  });
                  raise(SIGTERM);
                  const int error = WriteFully(full.ends[1], std::string(16384, 'x'));
                  close(full.ends[1]);
                  slowReader.join();
                  return error == 0 ? 0 : 1;
                },
                std::chrono::seconds(5)),
            0);
}

}  // namespace
}  // namespace kelvane
