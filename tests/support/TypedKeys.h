#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "console/keys/Keyboard.h"

namespace kelvane::testing {

// The keys of a terminal as the keyboard watcher meets them: keys that have
// already arrived (KeyWaiting is true while any is left), and batches that the
// operator types only once the program waits for a key, one batch per wait.
// After the last batch the input has ended.
class TypedKeys final : public Keyboard {
 public:
  TypedKeys& Arrived(const std::vector<Key>& keys) {
    arrived.insert(arrived.end(), keys.begin(), keys.end());
    return *this;
  }
  TypedKeys& Later(const std::vector<Key>& keys) {
    later.emplace_back(keys.begin(), keys.end());
    return *this;
  }

  std::optional<Key> ReadKey() override {
    while (arrived.empty()) {
      ++waits;
      if (onWait) onWait();
      if (later.empty()) return std::nullopt;
      arrived = std::move(later.front());
      later.pop_front();
    }
    const Key key = arrived.front();
    arrived.pop_front();
    return key;
  }
  bool KeyWaiting() override {
    ++waitingChecks;
    return !arrived.empty();
  }
  void DiscardTypeAhead() override { arrived.clear(); }

  // Runs whenever the program waits for the operator.
  void OnWait(std::function<void()> action) { onWait = std::move(action); }
  std::size_t ArrivedLeft() const { return arrived.size(); }

  int waits = 0;
  int waitingChecks = 0;

 private:
  std::deque<Key> arrived;
  std::deque<std::deque<Key>> later;
  std::function<void()> onWait;
};

}  // namespace kelvane::testing
