#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "console/hotkeys/Printer.h"
#include "console/hotkeys/WatcherState.h"
#include "console/keys/Keyboard.h"
#include "console/screen/PrinterEcho.h"

namespace kelvane {

// The hot keys of the whole run: the keyboard watcher in front of the
// terminal's keys, the handling of what it notes (in the poll between steps
// and in every pass of the line editor's key wait), and the printer echo.
//
// On the PC the watcher sees each key stroke in the keyboard interrupt. Here
// the terminal's input signal (SIGIO) stands in for the interrupt: it only
// notes that input arrived, and the next poll reads what came, key by key,
// through the watcher's rules (WatchKeyStroke). Hot keys are noted and
// withheld; every other key is queued, unchanged and in order, for the line
// editor, which reads its keys through the same rules.
//
// The watcher goes in at the end of the start and after every command, and out
// before every command and at the end, so that a command gets the terminal's
// keys in the system's usual way.
class HotKeys final : public PrinterEcho {
 public:
  struct Hooks {
    // Switches the terminal's input signal on (the watcher goes in) or off.
    std::function<void(bool on)> inputSignal;
    // Runs each time a pause waits for a key: what was drawn goes out first.
    std::function<void()> beforePause;
  };

  // console: the terminal's keyboard, whose key strokes the watcher sees;
  // nullptr when there is no terminal to read. replies: where replies come
  // from, the console itself or redirected standard input. With redirected
  // input the console's other keys have no reader and are dropped, except a
  // break request, which goes to the next reply.
  HotKeys(Keyboard* console, Keyboard& replies, Printer& printer, Hooks hooks);
  ~HotKeys() override;
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  void InstallKeyboardWatcher();
  void RemoveKeyboardWatcher();
  // Once the console is taken back from a command: the keys typed while it
  // ran, which the watcher did not see, are queued for the line editor as
  // they came, except the hot keys among them (a terminal may send those
  // whether asked to or not), which are neither requests nor typed keys.
  void TakeKeysTypedDuringCommand();

  // The poll's work once input has arrived: the arrived keys go through the
  // watcher, then the noted requests are acted on in order. A pause holds
  // here until the key stroke that ends it.
  void Poll();

  // For the line editor: hot keys withheld, and the requests acted on in every
  // pass of its key wait, so a pause holds the reply too.
  Keyboard& LineEditorKeys() { return *lineEditorKeys; }
  // For the process layer's hit-any-key prompt and its discarding of the
  // type-ahead: hot keys withheld but not acted on.
  Keyboard& ProcessKeys() { return *processKeys; }

  // Sends printed bytes to the printer while the echo is on.
  void EchoPrinted(std::string_view bytes) override;
  // At the end of the program: a printer echo that is on ends its job.
  void EndPrinterEcho();

  const WatcherState& State() const { return state; }

 private:
  class WatchedKeyboard;
  friend class WatchedKeyboard;

  bool WatchesReplies() const { return installed && console == &replies; }
  // Passes a key stroke through the watcher's rules.
  void See(const Key& key);
  // Queues a key that the watcher let through.
  void Pass(const Key& key);
  void TakeArrivedKeys();
  void ActOnRequests();
  void WaitDuringPause();
  void SwitchPrinterEcho();
  // The hot-key handling of one pass of a key wait.
  void KeyWaitPass();
  void CatchUp();
  std::optional<Key> ReadWatched(bool acts);
  bool KeyWaitingWatched(bool acts);
  void DiscardWatched();

  Keyboard* console;
  Keyboard& replies;
  Printer& printer;
  Hooks hooks;
  WatcherState state;
  // Keys that passed the watcher, for the line editor.
  std::deque<Key> passed;
  bool installed = false;
  std::unique_ptr<Keyboard> lineEditorKeys;
  std::unique_ptr<Keyboard> processKeys;
};

}  // namespace kelvane
