/*
 * Plays scripted keys from two queues: the keys typed ahead and the bursts still to come. ReadKey
 * takes from the first and, when it is empty, counts a wait, runs the wait action and moves the
 * next burst in. Press, Type and Keys extend the last burst until Pause or Later closes it.
 */
#include "support/ScriptedKeyboard.h"

#include <utility>

namespace kelvane::testing {

ScriptedKeyboard& ScriptedKeyboard::Press(Key key) {
  if (!lastBurstOpen) {
    bursts.emplace_back();
    lastBurstOpen = true;
  }
  // The burst being read is the last one while none is to come.
  (bursts.empty() ? waiting : bursts.back()).push_back(key);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Type(std::string_view bytes) {
  for (const char byte : bytes) Press(ByteKey(static_cast<std::uint8_t>(byte)));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Keys(std::string_view names) {
  for (const Key& key : ParseKeys(names)) Press(key);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Pause() {
  lastBurstOpen = false;
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Later(const std::vector<Key>& keys) {
  bursts.emplace_back(keys.begin(), keys.end());
  lastBurstOpen = false;
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Arrived(const std::vector<Key>& keys) {
  waiting.insert(waiting.end(), keys.begin(), keys.end());
  return *this;
}

std::optional<Key> ScriptedKeyboard::ReadKey() {
  // A loop, because a burst may be empty: Later with no keys costs one wait and yields nothing.
  while (waiting.empty()) {
    ++waits;
    if (onWait) onWait();
    if (bursts.empty()) {
      // The wait action may have added keys through Arrived, so the end of input is reported only
      // if there are still none.
      if (waiting.empty()) return std::nullopt;
      break;
    }
    waiting = std::move(bursts.front());
    bursts.pop_front();
  }
  const Key key = waiting.front();
  waiting.pop_front();
  return key;
}

bool ScriptedKeyboard::KeyWaiting() {
  ++waitingChecks;
  return !waiting.empty();
}

void ScriptedKeyboard::DiscardTypeAhead() {
  ++discards;
  waiting.clear();
}

std::size_t ScriptedKeyboard::KeysLeft() const {
  std::size_t left = waiting.size();
  for (const std::deque<Key>& burst : bursts) left += burst.size();
  return left;
}

}  // namespace kelvane::testing
