#pragma once

#include <optional>

#include "console/keys/Key.h"

namespace kelvane {

// Where replies and the hit-any-key prompt get their keys: the terminal in raw
// mode through the key decoder, or redirected standard input byte by byte.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next key; nullopt when the input has ended. A break request
  // from outside (SIGINT) arrives as KeyName::kBreak with the type-ahead discarded.
  virtual std::optional<Key> ReadKey() = 0;
  // True when a key can be read without waiting for the operator.
  virtual bool KeyWaiting() = 0;
  // Drops every key typed ahead.
  virtual void DiscardTypeAhead() = 0;
};

}  // namespace kelvane
