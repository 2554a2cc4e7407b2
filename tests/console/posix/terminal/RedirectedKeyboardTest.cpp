/*
 * Checks how a keyboard reader takes keys from redirected standard input, with a pipe or a regular
 * file in its place. Pipe and InputFile each own descriptors that the keyboard only borrows, so
 * each test declares them before the keyboard and they outlive it. The tests then look at the
 * descriptor itself, through read() or the file offset, to see what the keyboard has consumed.
 * That position matters because another process that inherits the descriptor shares it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "console/posix/signals/Signals.h"
#include "console/posix/terminal/RedirectedKeyboard.h"
#include "support/KeyText.h"

namespace kelvane {
namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  // Nothing drains the pipe meanwhile, so a text larger than its capacity would block here; the
  // tests send a few bytes at a time.
  void Write(std::string_view bytes) const {
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // With the writer closed, a reader that has emptied the pipe sees the end of input instead of
  // waiting. The -1 keeps the destructor from closing the same number twice.
  void CloseWriter() {
    close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

// Standard input from a regular file, whose reads never wait.
struct InputFile {
  explicit InputFile(std::string_view bytes) {
    // mkstemp writes the name it chose over the six X's, so this has to be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/kelvane-keys-XXXXXX";
    fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    // The name goes at once, but the file lives until its descriptor is closed, so a failing test
    // leaves nothing in /tmp.
    unlink(path);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Writing left the offset at the end, where the keyboard would find no input.
    EXPECT_EQ(lseek(fd, 0, SEEK_SET), 0);
  }
  ~InputFile() { close(fd); }
  // Moving by 0 from the current place only reports the offset.
  off_t Offset() const { return lseek(fd, 0, SEEK_CUR); }
  int fd = -1;
};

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
  // A pipe can't take bytes back, so all 15 are here only if the keyboard read just the two it
  // returned.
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
  // The end of input counts as waiting too: a read would return at once, with no key.
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
}

TEST(RedirectedKeyboard, EveryByteIsTheKeyWithItsCodeAndNulIs254) {
  // The explicit length keeps the NUL and the byte after it, where a plain literal would end after
  // four bytes.
  constexpr std::string_view bytes("a\r\x1b\x03\0\xff", 6);
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "regular file" : "pipe");
    Pipe piped;
    piped.Write(bytes);
    piped.CloseWriter();
    const InputFile file(bytes);
    RedirectedKeyboard keyboard(fromFile ? file.fd : piped.fds[0]);
    // The fifth byte sent is 0 and comes back as 0xFE, which is 254; the others keep their values.
    for (std::uint8_t expected : {'a', '\r', '\x1b', '\x03', '\xfe', '\xff'}) {
      SCOPED_TRACE(int{expected});
      EXPECT_TRUE(keyboard.KeyWaiting());
      EXPECT_EQ(keyboard.ReadKey(), ByteKey(expected));
    }
    EXPECT_TRUE(keyboard.KeyWaiting());
    EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
    EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
  }
}

// The read() calls this process has made so far.
long ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long value = 0;
  // Each line of this Linux file is a name with its colon and a number. If the file or the line is
  // absent the result is -1.
  while (io >> name >> value) {
    if (name == "syscr:") return value;
  }
  return -1;
}

TEST(RedirectedKeyboard, ReadsARegularFileABlockAtATime) {
  const std::string bytes(10000, 'k');
  const InputFile input(bytes);
  RedirectedKeyboard keyboard(input.fd);
  const long before = ReadCalls();
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    // ASSERT stops at the first wrong key instead of reporting up to 10,000 of them.
    ASSERT_EQ(keyboard.ReadKey(), ByteKey('k'));
  }
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
  // Three blocks and the end, and the reads of /proc itself; one byte per read
  // would be 10,001.
  EXPECT_LE(ReadCalls() - before, 8);
}

TEST(RedirectedKeyboard, GivesBackWhatItReadAheadSoTheNextReaderFindsTheRest) {
  // What a command started after the reply reads, then the program's next
  // reply, then whoever reads on once the program has ended.
  const InputFile input("q\rfor the command\nnext\rfor the parent");
  {
    RedirectedKeyboard keyboard(input.fd);
    EXPECT_EQ(keyboard.ReadKey(), ByteKey('q'));
    EXPECT_EQ(keyboard.ReadKey(), ByteKey('\r'));
    keyboard.GiveBackReadAhead();
    EXPECT_EQ(input.Offset(), 2);
    char command[16] = {};
    EXPECT_EQ(read(input.fd, command, sizeof command), 16);
    EXPECT_EQ(std::string_view(command, 16), "for the command\n");
    for (const std::uint8_t expected : {'n', 'e', 'x', 't', '\r'}) {
      SCOPED_TRACE(int{expected});
      EXPECT_EQ(keyboard.ReadKey(), ByteKey(expected));
    }
  }
  // The first reply took 2 bytes, the command 16 and the second reply 5, which makes 23. Nothing
  // is given back by hand after the second reply, so this must hold once the keyboard is
  // destroyed.
  EXPECT_EQ(input.Offset(), 23);
  char rest[64] = {};
  EXPECT_EQ(read(input.fd, rest, sizeof rest), 14);
  EXPECT_EQ(std::string_view(rest), "for the parent");
}

TEST(RedirectedKeyboard, GivesBackFromASignalHandlerWithoutForgetting) {
  const InputFile input("ab");
  RedirectedKeyboard keyboard(input.fd);
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('a'));
  keyboard.GiveBackReadAheadFromSignalHandler();
  EXPECT_EQ(input.Offset(), 1);
}

TEST(RedirectedKeyboard, BreakRequestComesBeforeTheNextByteOfARegularFile) {
  InstallSignalHandlers();
  InputFile input("z");
  RedirectedKeyboard keyboard(input.fd);
  // raise() returns only after the handler has run in this thread, so the request is already
  // pending when ReadKey starts. Without the installed handler SIGINT would end the test program.
  std::raise(SIGINT);
  EXPECT_EQ(keyboard.ReadKey(), NamedKey(KeyName::kBreak));
  EXPECT_EQ(input.Offset(), 0);
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('z'));
}

TEST(RedirectedKeyboard, BreakRequestEndsTheWaitAsTheBreakKey) {
  InstallSignalHandlers();
  Pipe input;
  RedirectedKeyboard keyboard(input.fds[0]);
  std::thread interrupter([] {
    // The pause gives ReadKey time to start waiting on the empty pipe. The handler then runs in
    // this second thread, not in the one that waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::raise(SIGINT);
  });
  EXPECT_EQ(keyboard.ReadKey(), NamedKey(KeyName::kBreak));
  interrupter.join();
  // The break is used up by the one key, so the next read gets an ordinary byte.
  input.Write("y");
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('y'));
}

}  // namespace
}  // namespace kelvane
