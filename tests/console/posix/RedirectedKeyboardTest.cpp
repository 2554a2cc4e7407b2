/*
 * A RedirectedKeyboard is fed from pipes and regular files to show how bytes become keys, what end
 * of input looks like, and that a break request takes precedence over input. Much of it rests on
 * one rule: a key consumes exactly one byte of the descriptor. The tests check that by reading the
 * remainder themselves or by watching the file offset. Those that raise SIGINT install the signal
 * handlers first, since the default action would end the process.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string_view>
#include <thread>

#include "console/posix/RedirectedKeyboard.h"
#include "console/posix/Signals.h"
#include "support/ScriptedKeyboard.h"

namespace kelvane {
namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  void Write(std::string_view bytes) const {
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriter() {
    close(fds[1]);
    // Marks the end as closed, so the destructor skips it.
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST(RedirectedKeyboard, EveryByteIsTheKeyWithItsCodeAndNulIs254) {
  Pipe input;
  // The length is given because the text contains a NUL, at which a view made from a plain literal
  // would stop.
  input.Write(std::string_view("a\r\x1b\x03\0\xff", 6));
  input.CloseWriter();
  RedirectedKeyboard keyboard(input.fds[0]);
  for (std::uint8_t expected : {'a', '\r', '\x1b', '\x03', '\xfe', '\xff'}) {
    SCOPED_TRACE(int{expected});
    EXPECT_EQ(keyboard.ReadKey(), ByteKey(expected));
  }
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
  // End of input is lasting: asking again gives the same answer.
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
}

TEST(RedirectedKeyboard, NeverReadsAheadOfTheKeysTaken) {
  // A command started after the reply inherits standard input and must find
  // the rest of it there.
  Pipe input;
  input.Write("q\rfor the command");
  input.CloseWriter();
  RedirectedKeyboard keyboard(input.fds[0]);
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('q'));
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('\r'));
  char rest[64] = {};
  // Two of the 17 bytes were taken as keys, so 15 must be left; KeyWaiting may not have consumed
  // one either.
  EXPECT_EQ(read(input.fds[0], rest, sizeof rest), 15);
  EXPECT_EQ(std::string_view(rest), "for the command");
}

TEST(RedirectedKeyboard, KeyWaitingTellsWhetherAReadWouldWait) {
  Pipe input;
  RedirectedKeyboard keyboard(input.fds[0]);
  EXPECT_FALSE(keyboard.KeyWaiting());
  input.Write("x");
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('x'));
  input.CloseWriter();
  // At end of input a read returns at once, so this counts as waiting although no key follows.
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
}

// Standard input from a regular file, whose reads never wait.
struct InputFile {
  explicit InputFile(std::string_view bytes) {
    char path[] = "/tmp/kelvane-keys-XXXXXX";
    fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    // The open descriptor keeps the unlinked file alive, and it vanishes when closed.
    unlink(path);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Writing left the offset at the end, where the keyboard would find nothing.
    EXPECT_EQ(lseek(fd, 0, SEEK_SET), 0);
  }
  ~InputFile() { close(fd); }
  off_t Offset() const { return lseek(fd, 0, SEEK_CUR); }
  int fd = -1;
};

TEST(RedirectedKeyboard, ReadsARegularFileByteByByteWithoutReadingAhead) {
  InputFile input(std::string_view("q\0\r", 3));
  RedirectedKeyboard keyboard(input.fd);
  for (const std::uint8_t expected : {'q', '\xfe', '\r'}) {
    SCOPED_TRACE(int{expected});
    EXPECT_TRUE(keyboard.KeyWaiting());
    const off_t before = input.Offset();
    EXPECT_EQ(keyboard.ReadKey(), ByteKey(expected));
    // The offset goes from 0 to 3 over the three keys, one step each; a buffered read would jump
    // straight to 3.
    EXPECT_EQ(input.Offset(), before + 1);
  }
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
}

TEST(RedirectedKeyboard, BreakRequestComesBeforeTheNextByteOfARegularFile) {
  InstallSignalHandlers();
  InputFile input("z");
  RedirectedKeyboard keyboard(input.fd);
  std::raise(SIGINT);
  EXPECT_EQ(keyboard.ReadKey(), NamedKey(KeyName::kBreak));
  // The break was answered without touching the file, so 'z' is still there for the next call.
  EXPECT_EQ(input.Offset(), 0);
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('z'));
}

TEST(RedirectedKeyboard, BreakRequestEndsTheWaitAsTheBreakKey) {
  InstallSignalHandlers();
  Pipe input;
  RedirectedKeyboard keyboard(input.fds[0]);
  // The pipe is empty with its writer open, so nothing else would end the wait. Raise delivers the
  // signal to the calling thread, here not the one in ReadKey, so the wait must end even though
  // its own system call is not interrupted by the signal.
  std::thread interrupter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::raise(SIGINT);
  });
  EXPECT_EQ(keyboard.ReadKey(), NamedKey(KeyName::kBreak));
  interrupter.join();
  input.Write("y");
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('y'));
}

}  // namespace
}  // namespace kelvane
