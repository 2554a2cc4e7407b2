#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>

#include "console/keys/Keyboard.h"

namespace kelvane {

// Prints keys readably in test failures.
void PrintTo(const Key& key, std::ostream* out);

namespace testing {

// A keyboard that hands out a script of keys and then reports the end of
// input. The script is split into bursts: the keys of one burst count as typed
// ahead (KeyWaiting is true between them); after a burst the operator stops
// typing, so KeyWaiting is false until the next key is read.
class ScriptedKeyboard final : public Keyboard {
 public:
  ScriptedKeyboard() = default;

  // Adds a key, or one byte key per byte, to the current burst.
  ScriptedKeyboard& Press(Key key);
  ScriptedKeyboard& Type(std::string_view bytes);
  // Ends the current burst.
  ScriptedKeyboard& Pause();

  std::optional<Key> ReadKey() override;
  bool KeyWaiting() override;
  // Drops the keys left in the current burst.
  void DiscardTypeAhead() override;

  // Runs before every ReadKey that has to wait (the first key of a burst and
  // the end of input), as the operator would see the screen at that moment.
  void OnWait(std::function<void()> action) { onWait = std::move(action); }

  std::size_t KeysLeft() const { return script.size(); }
  int Waits() const { return waits; }
  int Discards() const { return discards; }

 private:
  struct Entry {
    Key key;
    bool endsBurst = false;
  };
  std::deque<Entry> script;
  bool waitingForOperator = true;
  int waits = 0;
  int discards = 0;
  std::function<void()> onWait;
};

}  // namespace testing
}  // namespace kelvane
