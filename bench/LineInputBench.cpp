// How many bytes the line input sends to a real terminal while a reply is
// typed. The real LineInput draws through TextScreen on a PosixTerminal in a
// pseudo-terminal; the bytes are read back from the pty's other side and
// counted between the waits for a key (each wait flushes the screen).
//
//   - typing at the end of a reply, one key per wait: the goal is the glyph
//     alone, with at most one cursor move when the reply goes on a new row;
//   - pasting 64, 128 and 255 characters in one burst: the goal is bytes in
//     proportion to the length, not to its square;
//   - for comparison, typing in insert mode at the start of a reply, where
//     every key redraws the rest of the line.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PtyScreen.h"
#include "console/posix/terminal/PosixTerminal.h"
#include "console/reply/LineInput.h"
#include "console/screen/OutputStream.h"
#include "console/screen/TextScreen.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

using bench::PtyScreen;

ReplyNumber ParseReplyNumber(std::string_view text, std::size_t start) {
  const ParsedNumber parsed = ParseNumber(text, start);
  return {parsed.value, parsed.end, parsed.error};
}

// Keys in bursts, as typed; at every wait between bursts the bytes sent since
// the last wait are counted.
class BenchKeyboard final : public Keyboard {
 public:
  explicit BenchKeyboard(std::function<void()> atWait) : onWait(std::move(atWait)) {}
  void Burst(std::string_view bytes) {
    for (const char byte : bytes) keys.push_back({ByteKey(static_cast<std::uint8_t>(byte)), false});
    if (!keys.empty()) keys.back().endsBurst = true;
  }
  void Burst(Key key) { keys.push_back({key, true}); }
  std::optional<Key> ReadKey() override {
    if (waiting) onWait();
    if (keys.empty()) return std::nullopt;
    const auto [key, endsBurst] = keys.front();
    keys.pop_front();
    waiting = endsBurst;
    return key;
  }
  bool KeyWaiting() override { return !waiting && !keys.empty(); }
  void DiscardTypeAhead() override {}

 private:
  struct Entry {
    Key key;
    bool endsBurst;
  };
  std::deque<Entry> keys;
  bool waiting = true;
  std::function<void()> onWait;
};

// One reply typed on a fresh 80 by 25 screen; the bytes of each wait's flush.
class ReplyRun {
 public:
  ReplyRun()
      : keyboard([this] { Measure(); }), pty(PosixTerminal::Options{false, GlyphSet::kUtf8}) {
    pty.Screen().ClearScreen();
    input = std::make_unique<LineInput>(pty.Screen(), keyboard, true, true, ParseReplyNumber);
  }

  BenchKeyboard keyboard;
  // Bytes of each wait, the first being what came before the first key.
  std::vector<std::string> waits;

  void Run() {
    keyboard.Burst(ByteKey(13));
    input->EditReply();
  }
  // Counts what was sent after the last wait (the end of the reply).
  void Finish() { Measure(); }

 private:
  void Measure() { waits.push_back(pty.TakeSentBytes()); }

  PtyScreen pty;
  std::unique_ptr<LineInput> input;
};

std::string Printable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1B) {
      text += "\\e";
    } else if (byte < 32 || byte >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    } else {
      text += c;
    }
  }
  return text;
}

void TypingAtTheEnd() {
  constexpr int kKeys = 200;
  ReplyRun run;
  for (int i = 0; i < kKeys; ++i)
    run.keyboard.Burst(std::string(1, static_cast<char>('a' + i % 26)));
  run.Run();
  // waits[k] holds the bytes of key k (k from 1): the wait after it.
  std::vector<std::size_t> sameRow;
  std::vector<std::size_t> newRow;
  std::string sameRowSample;
  std::string newRowSample;
  for (int key = 1; key <= kKeys; ++key) {
    const std::string& bytes = run.waits[static_cast<std::size_t>(key)];
    // Key 80 fills the last column: the cursor goes to a blank on the next row.
    if (key % 80 == 0) {
      newRow.push_back(bytes.size());
      if (newRowSample.empty()) newRowSample = bytes;
    } else {
      sameRow.push_back(bytes.size());
      if (key == 2) sameRowSample = bytes;
    }
  }
  std::printf("typing at the end of a reply, one key per wait, %d keys:\n", kKeys);
  std::printf("  keys on the row: %zu to %zu bytes each, e.g. \"%s\"\n",
              *std::min_element(sameRow.begin(), sameRow.end()),
              *std::max_element(sameRow.begin(), sameRow.end()), Printable(sameRowSample).c_str());
  std::printf("  keys that fill the row (cursor to the next row): %zu to %zu bytes, e.g. \"%s\"\n",
              *std::min_element(newRow.begin(), newRow.end()),
              *std::max_element(newRow.begin(), newRow.end()), Printable(newRowSample).c_str());
}

void Pastes() {
  std::printf("pasting in one burst:\n");
  for (const std::size_t length : {64u, 128u, 255u}) {
    ReplyRun run;
    std::string paste;
    for (std::size_t i = 0; i < length; ++i) paste += static_cast<char>('a' + i % 26);
    run.keyboard.Burst(paste);
    run.Run();
    const std::size_t bytes = run.waits.at(1).size();
    std::printf("  %3zu characters: %4zu bytes, %.2f per character\n", length, bytes,
                static_cast<double>(bytes) / static_cast<double>(length));
    if (length == 255) {
      run.Finish();
      std::printf("  then Enter: %zu bytes\n", run.waits.back().size());
    }
  }
}

void InsertingAtTheStart() {
  constexpr int kKeys = 50;
  ReplyRun run;
  run.keyboard.Burst(std::string(100, '-'));
  run.keyboard.Burst(NamedKey(KeyName::kHome));
  run.keyboard.Burst(ByteKey(18));  // Ctrl-R: insert mode
  for (int i = 0; i < kKeys; ++i) run.keyboard.Burst("x");
  run.Run();
  // waits: before any key, after the burst, Home, Ctrl-R, then the keys.
  std::size_t total = 0;
  for (std::size_t wait = 4; wait < run.waits.size(); ++wait) total += run.waits[wait].size();
  std::printf(
      "for comparison, insert mode at the start of a 100-character reply, %d keys (the rest\n"
      "  of the line is redrawn each time): %.1f bytes per key\n",
      kKeys, static_cast<double>(total) / kKeys);
}

}  // namespace
}  // namespace kelvane

int main() {
  std::printf("LineInputBench: bytes sent to a PosixTerminal on a pty (16-colour SGR, UTF-8)\n");
  kelvane::TypingAtTheEnd();
  kelvane::Pastes();
  kelvane::InsertingAtTheStart();
  return 0;
}
