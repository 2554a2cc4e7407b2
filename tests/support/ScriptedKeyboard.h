#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "console/keys/Keyboard.h"
#include "support/KeyText.h"

namespace kelvane::testing {

// A keyboard that hands out a script of keys and then reports the end of
// input. The script is split into bursts. The keys of a burst count as typed
// ahead once its first key is read (KeyWaiting is true between them); after a
// burst the operator stops typing, so KeyWaiting is false and the next read
// waits for the next burst. Keys that Arrived are typed ahead already, before
// the program looks: they are read without a wait.
class ScriptedKeyboard final : public Keyboard {
 public:
  // Adds a key, or one byte key per byte, to the last burst.
  ScriptedKeyboard& Press(Key key);
  ScriptedKeyboard& Type(std::string_view bytes);
  // Adds the keys of a text of key names (ParseKeys in KeyText.h): "bb<c-c>".
  ScriptedKeyboard& Keys(std::string_view names);
  // Ends the last burst: what is pressed next is a burst of its own.
  ScriptedKeyboard& Pause();
  // A whole burst of its own, typed once the program waits.
  ScriptedKeyboard& Later(const std::vector<Key>& keys);
  // Keys typed ahead already, behind those still waiting.
  ScriptedKeyboard& Arrived(const std::vector<Key>& keys);

  std::optional<Key> ReadKey() override;
  bool KeyWaiting() override;
  // Drops the keys left in the burst being read.
  void DiscardTypeAhead() override;

  // Runs before every ReadKey that has to wait (the first key of a burst and
  // the end of input), as the operator would see the screen at that moment.
  void OnWait(std::function<void()> action) { onWait = std::move(action); }

  // Every key not read yet, and those of them typed ahead (waiting now).
  std::size_t KeysLeft() const;
  std::size_t KeysWaiting() const { return waiting.size(); }
  int Waits() const { return waits; }
  int Discards() const { return discards; }
  // How often the program asked whether a key is waiting.
  int WaitingChecks() const { return waitingChecks; }

 private:
  // The burst being read, typed ahead; then the bursts to come.
  std::deque<Key> waiting;
  std::deque<std::deque<Key>> bursts;
  // Whether Press adds to the last burst (false after Pause).
  bool lastBurstOpen = false;
  int waits = 0;
  int discards = 0;
  int waitingChecks = 0;
  std::function<void()> onWait;
};

}  // namespace kelvane::testing
