#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/keys/TerminalKeyboard.h"
#include "console/posix/signals/Signals.h"
#include "support/KeyText.h"

namespace kelvane {
namespace {

// Terminal input as a script: bytes, pauses longer than any sequence wait, and
// signals that cut a wait short.
class ScriptedBytes final : public InputBytes {
 public:
  ScriptedBytes& Bytes(std::string_view bytes) {
    for (char byte : bytes) events.push_back({Event::kByte, static_cast<std::uint8_t>(byte), {}});
    return *this;
  }
  ScriptedBytes& Pause() {
    events.push_back({Event::kPause, 0, {}});
    return *this;
  }
  ScriptedBytes& Signal(std::function<void()> action) {
    events.push_back({Event::kSignal, 0, std::move(action)});
    return *this;
  }

  Result Next(int timeoutMs) override {
    timeouts.push_back(timeoutMs);
    if (events.empty()) return {Status::kEnded, 0};
    Event event = events.front();
    if (event.kind == Event::kByte) {
      events.pop_front();
      return {Status::kByte, event.byte};
    }
    // Nothing is there yet: a poll sees nothing; a timed wait lasts its time
    // out, a wait without limit lasts out the pause; a signal ends any wait.
    if (timeoutMs == 0) return {Status::kTimedOut, 0};
    events.pop_front();
    if (event.kind == Event::kSignal) {
      event.action();
      return {Status::kTimedOut, 0};
    }
    if (timeoutMs < 0) return Next(timeoutMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return {Status::kTimedOut, 0};
  }
  void Discard() override {
    ++discards;
    while (!events.empty() && events.front().kind == Event::kByte) events.pop_front();
  }
  KeyDialect Dialect() const override { return {}; }

  std::vector<int> timeouts;
  int discards = 0;

 private:
  struct Event {
    enum Kind { kByte, kPause, kSignal } kind;
    std::uint8_t byte;
    std::function<void()> action;
  };
  std::deque<Event> events;
};

std::vector<Key> ReadAll(Keyboard& keyboard) {
  std::vector<Key> keys;
  while (std::optional<Key> key = keyboard.ReadKey()) keys.push_back(*key);
  return keys;
}

TEST(TerminalKeyboard, JoinsSequencesThatArriveInPieces) {
  ScriptedBytes input;
  input.Bytes("\x1b").Bytes("[1;").Bytes("5C").Bytes("x");
  TerminalKeyboard keyboard(input);
  EXPECT_EQ(ReadAll(keyboard),
            (std::vector<Key>{NamedKey(KeyName::kRight, {.ctrl = true}), ByteKey('x')}));
}

TEST(TerminalKeyboard, ASequenceThatDoesNotParseIsDroppedWholeHoweverLong) {
  const std::string digits(5000, '1');
  ScriptedBytes input;
  input.Bytes("\x1b[-1;-1R").Bytes("a");
  input.Bytes("\x1b[").Bytes(digits).Bytes(";").Bytes(digits).Bytes("R").Bytes("b");
  // One that never ends is over once the short wait has passed.
  input.Bytes("\x1b[").Bytes(digits).Pause().Bytes("c");
  TerminalKeyboard keyboard(input);
  EXPECT_EQ(ReadAll(keyboard), (std::vector<Key>{ByteKey('a'), ByteKey('b'), ByteKey('c')}));
}

TEST(TerminalKeyboard, LoneEscIsTheEscKeyAfterTheShortWait) {
  ScriptedBytes input;
  input.Bytes("\x1b").Pause().Bytes("[A");
  TerminalKeyboard keyboard(input);
  // The Esc stood alone; the bytes after the pause are keys of their own.
  EXPECT_EQ(ReadAll(keyboard), (std::vector<Key>{ByteKey(27), ByteKey('['), ByteKey('A')}));
  // The wait for the rest of the sequence was a short one.
  EXPECT_GT(input.timeouts.at(1), 0);
  EXPECT_LE(input.timeouts.at(1), 50);
}

TEST(TerminalKeyboard, InputWithoutKeysIsNeverAKeyWaiting) {
  ScriptedBytes input;
  input.Bytes("\x1b[24;80R").Bytes("\x1b[?62c").Pause().Bytes("q");
  TerminalKeyboard keyboard(input);
  EXPECT_FALSE(keyboard.KeyWaiting());
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('q'));
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
}

TEST(TerminalKeyboard, KeyWaitingSeesTypedAheadKeysWithoutTakingThem) {
  ScriptedBytes input;
  input.Bytes("ab");
  TerminalKeyboard keyboard(input);
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('a'));
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('b'));
  EXPECT_FALSE(keyboard.KeyWaiting());
}

TEST(TerminalKeyboard, BreakRequestIsTheBreakKeyWithTypeAheadDiscarded) {
  InstallSignalHandlers();
  ScriptedBytes input;
  input.Bytes("ab").Signal([] { std::raise(SIGINT); }).Bytes("cd");
  TerminalKeyboard keyboard(input);
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('a'));
  // b is typed ahead; the break comes while the keyboard waits after it.
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('b'));
  EXPECT_EQ(keyboard.ReadKey(), NamedKey(KeyName::kBreak));
  EXPECT_GE(input.discards, 1);
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
}

TEST(TerminalKeyboard, OtherSignalsLetTheScreenLookAndTheWaitGoesOn) {
  ScriptedBytes input;
  input.Signal([] {}).Signal([] {}).Bytes("z");
  int looks = 0;
  TerminalKeyboard keyboard(input, [&] { ++looks; });
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('z'));
  EXPECT_EQ(looks, 2);
}

TEST(TerminalKeyboard, DiscardDropsHeldAndArrivedBytes) {
  ScriptedBytes input;
  input.Bytes("abc").Pause().Bytes("d");
  TerminalKeyboard keyboard(input);
  EXPECT_TRUE(keyboard.KeyWaiting());
  keyboard.DiscardTypeAhead();
  EXPECT_EQ(keyboard.ReadKey(), ByteKey('d'));
}

TEST(TerminalKeyboard, EndOfInputEndsTheKeysAfterWhatWasHeld) {
  ScriptedBytes input;
  input.Bytes("\x1b");
  TerminalKeyboard keyboard(input);
  EXPECT_EQ(keyboard.ReadKey(), ByteKey(27));
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
}

}  // namespace
}  // namespace kelvane
