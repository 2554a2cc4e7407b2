/*
 * Runs a TextScreen over a PosixTerminal on one side of a pseudo-terminal and hands a benchmark
 * the bytes that come out of the other. A background thread collects them in one growing string
 * and answers cursor queries, while the benchmark's thread waits on that string under a shared
 * mutex. A measurement draws on the screen and then takes the bytes, which flushes the screen,
 * writes an end mark and cuts the string there. A pty that cannot be opened, or a mark that does
 * not arrive within ten seconds, ends the process.
 */
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "console/posix/terminal/PosixTerminal.h"
#include "console/screen/OutputStream.h"
#include "console/screen/TextScreen.h"

namespace kelvane::bench {

// A cursor position request followed by a device attributes request; Run matches the two only as
// one unbroken sequence.
constexpr std::string_view kCursorQuery = "\x1b[6n\x1b[c";
// Reports row 1, column 1 wherever the cursor really is, then the device attributes.
constexpr std::string_view kCursorAnswer = "\x1b[1;1R\x1b[?62c";

class NoOutput : public OutputStream {
 public:
  void Write(std::string_view) override {}
  void Flush() override {}
};

// Everything the terminal sends, answering its cursor query as a terminal would.
class PtyReader {
 public:
  explicit PtyReader(int masterFd) : master(masterFd), thread([this] { Run(); }) {}
  ~PtyReader() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    thread.join();
  }
  // Returns the offset of mark at or after from. The string is never trimmed, so offsets stay
  // valid between calls.
  std::size_t WaitFor(std::string_view mark, std::size_t from) {
    std::unique_lock lock(mutex);
    std::size_t found = std::string::npos;
    arrived.wait_for(lock, std::chrono::seconds(10), [&] {
      found = bytes.find(mark, from);
      return found != std::string::npos;
    });
    if (found == std::string::npos) {
      std::fprintf(stderr, "benchmark: the terminal's output stopped\n");
      std::exit(1);
    }
    return found;
  }
  // Copies under the lock, because the thread's next append may move the string's storage.
  std::string Slice(std::size_t from, std::size_t to) {
    std::lock_guard lock(mutex);
    return bytes.substr(from, to - from);
  }

 private:
  void Run() {
    std::size_t answered = 0;
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
      }
      pollfd readable{master, POLLIN, 0};
      // The 20 ms limit lets the loop look at stopping again, so the destructor's join does not
      // hang on a silent terminal.
      if (poll(&readable, 1, 20) <= 0) continue;
      std::array<char, 4096> chunk{};
      const ssize_t count = read(master, chunk.data(), chunk.size());
      if (count <= 0) return;
      std::lock_guard lock(mutex);
      bytes.append(chunk.data(), static_cast<std::size_t>(count));
      // Searching the whole string from answered, not just the new chunk, finds a query split
      // between two reads and answers it once.
      for (std::size_t query = bytes.find(kCursorQuery, answered); query != std::string::npos;
           query = bytes.find(kCursorQuery, answered)) {
        answered = query + kCursorQuery.size();
        [[maybe_unused]] const ssize_t written =
            write(master, kCursorAnswer.data(), kCursorAnswer.size());
      }
      arrived.notify_all();
    }
  }

  int master;
  std::mutex mutex;
  std::condition_variable arrived;
  std::string bytes;
  bool stopping = false;
  // Declared last so that the mutex, the condition and the string exist before Run starts to use
  // them.
  std::thread thread;
};

// A TextScreen on a real PosixTerminal in an 80 by 25 pty, and the bytes the
// terminal sends, read back from the other side.
class PtyScreen {
 public:
  explicit PtyScreen(PosixTerminal::Options options) {
    winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
      std::perror("openpty");
      std::exit(1);
    }
    // The reader runs before the terminal is set up, so a cursor query sent during set-up gets its
    // answer.
    reader = std::make_unique<PtyReader>(master);
    terminal = PosixTerminal::OnDescriptor(slave, options);
    terminal->EnterRawMode();
    screen = std::make_unique<TextScreen>(*terminal, output, true);
    screen->StartScreen();
  }
  ~PtyScreen() {
    // The screen refers to the terminal, so it goes first; the reader outlives both and is joined
    // before its descriptor is closed.
    screen.reset();
    terminal.reset();
    reader.reset();
    close(master);
    close(slave);
  }
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  TextScreen& Screen() { return *screen; }

  // Flushes the screen and returns what the terminal sent since the last call.
  std::string TakeSentBytes() {
    screen->Flush();
    [[maybe_unused]] const ssize_t written = write(slave, kEndMark.data(), kEndMark.size());
    const std::size_t mark = reader->WaitFor(kEndMark, consumed);
    std::string sent = reader->Slice(consumed, mark);
    // With consumed at 0 and the mark found at 120, 120 bytes are returned and the next call
    // starts at 135, past the 15-byte mark.
    consumed = mark + kEndMark.size();
    return sent;
  }

 private:
  // Written to the terminal's own side, so it arrives after everything the
  // terminal sent before it.
  static constexpr std::string_view kEndMark = "<end of output>";

  int master = -1;
  int slave = -1;
  std::unique_ptr<PtyReader> reader;
  NoOutput output;
  std::unique_ptr<PosixTerminal> terminal;
  std::unique_ptr<TextScreen> screen;
  std::size_t consumed = 0;
};

}  // namespace kelvane::bench
