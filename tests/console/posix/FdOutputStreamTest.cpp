/*
 * Bytes are pushed through an FdOutputStream into a pipe or a device, and the tests check when
 * they arrive, that they arrive in order, and which error a failed flush raises. Pipe owns both
 * descriptors and can look for data without blocking. ErrorOfFlush turns a thrown KelvaneError
 * into its key, so that success and failure can be compared as plain numbers.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "common/KelvaneError.h"
#include "console/posix/FdOutputStream.h"

namespace kelvane {
namespace {

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(ends), 0); }
  ~Pipe() {
    CloseReadEnd();
    close(ends[1]);
  }
  int ReadEnd() const { return ends[0]; }
  int WriteEnd() const { return ends[1]; }
  // The descriptor is set to -1 so that the destructor, which calls this again, does not close a
  // number that may by then belong to another file.
  void CloseReadEnd() {
    if (ends[0] >= 0) close(ends[0]);
    ends[0] = -1;
  }
  bool Readable() const {
    pollfd readable{ends[0], POLLIN, 0};
    return poll(&readable, 1, 0) == 1;
  }
  std::string ReadAvailable() const {
    std::string bytes;
    char chunk[4096];
    // The write end is still open, so a read on an empty pipe would block; polling before each
    // read ends the loop instead. Poll also reports a hangup, and the read of 0 that follows it
    // leaves through the break.
    while (Readable()) {
      const ssize_t got = read(ends[0], chunk, sizeof chunk);
      if (got <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
  }

 private:
  int ends[2] = {-1, -1};
};

// Gives 0 when the flush throws nothing.
MessageKey ErrorOfFlush(FdOutputStream& stream) {
  try {
    stream.Flush();
  } catch (const KelvaneError& error) {
    return error.Key();
  }
  return 0;
}

TEST(FdOutputStream, HoldsBytesUntilFlush) {
  Pipe pipe;
  FdOutputStream stream(pipe.WriteEnd());
  stream.Write("Hit any key");
  stream.Write("\r\n");
  EXPECT_FALSE(pipe.Readable());
  stream.Flush();
  EXPECT_EQ(pipe.ReadAvailable(), "Hit any key\r\n");
}

TEST(FdOutputStream, DeliversEverythingInOrderToASlowNonBlockingReader) {
  Pipe pipe;
  fcntl(pipe.WriteEnd(), F_SETFL, fcntl(pipe.WriteEnd(), F_GETFL) | O_NONBLOCK);
  // A small, non-blocking pipe fills quickly against 300,000 bytes, so the stream meets writes
  // that are refused or taken in part and has to resume at the right byte.
  fcntl(pipe.WriteEnd(), F_SETPIPE_SZ, 4096);
  std::string expected;
  for (int index = 0; expected.size() < 300'000; ++index) expected += std::to_string(index) + ",";

  std::string received;
  std::thread reader([&] {
    char chunk[1000];
    ssize_t got = 0;
    // The read waits while the pipe is empty and returns 0 once its write end is closed, so the
    // join depends on that close.
    while ((got = read(pipe.ReadEnd(), chunk, sizeof chunk)) > 0) {
      received.append(chunk, static_cast<std::size_t>(got));
      usleep(100);
    }
  });
  {
    FdOutputStream stream(pipe.WriteEnd());
    for (std::size_t at = 0; at < expected.size(); at += 7) stream.Write(expected.substr(at, 7));
    stream.Flush();
  }
  close(pipe.WriteEnd());
  reader.join();
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

TEST(FdOutputStream, AVanishedReaderIsError57OnceAndLaterBytesAreDropped) {
  struct sigaction ignore {};
  // By default a write to a pipe without a reader kills the process with SIGPIPE; ignored, it
  // fails with EPIPE, which the stream can report. The saved action is put back at the end.
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  sigaction(SIGPIPE, &ignore, &saved);
  Pipe pipe;
  pipe.CloseReadEnd();
  FdOutputStream stream(pipe.WriteEnd());
  stream.Write("report");
  EXPECT_EQ(ErrorOfFlush(stream), errors::kDeviceIoError);
  EXPECT_TRUE(stream.Broken());
  stream.Write(std::string(10'000, 'x'));
  EXPECT_EQ(ErrorOfFlush(stream), 0);
  sigaction(SIGPIPE, &saved, nullptr);
}

TEST(FdOutputStream, AFullDiskIsError61) {
  // Linux answers each write to /dev/full with ENOSPC.
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  FdOutputStream stream(full);
  stream.Write("x");
  EXPECT_EQ(ErrorOfFlush(stream), errors::kDiskFull);
  close(full);
}

}  // namespace
}  // namespace kelvane
