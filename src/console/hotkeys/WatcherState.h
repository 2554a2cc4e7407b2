#pragma once

#include <cstdint>
#include <deque>

namespace kelvane {

// What the keyboard watcher asks the program to do.
enum class HotKeyRequest : std::uint8_t {
  kPause,        // the pause key: hold the program
  kEndPause,     // a key stroke during the pause: let the program go on
  kPrinterEcho,  // Ctrl+PrtSc: switch the printer echo over
};

// The keyboard watcher's state, one for the whole run. The watcher only notes
// requests; the poll between steps and the line editor's key wait act on them.
struct WatcherState {
  // At least one request has been noted since the requests were last taken.
  bool requestNoted = false;
  // A pause is in force; true only inside a poll or a key wait that holds the
  // program.
  bool paused = false;
  // What the program prints is also sent to the printer.
  bool printerEcho = false;
  // The requests not yet acted on, in the order they came.
  std::deque<HotKeyRequest> requests;
};

}  // namespace kelvane
