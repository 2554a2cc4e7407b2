#include "console/hotkeys/HotKeys.h"

#include <string>
#include <utility>

#include "common/AtScopeEnd.h"
#include "common/KelvaneError.h"
#include "common/SignalNotes.h"
#include "console/hotkeys/KeyboardWatcher.h"

namespace kelvane {
namespace {

// A printer that fails says so in the errors it raises.
template <typename Operation>
void AtPrinter(Operation&& operation) {
  WithErrorSubject(
      KelvaneError::Subject::Kind::kPrinter, [] { return std::string(); },
      std::forward<Operation>(operation));
}

}  // namespace

class HotKeys::WatchedKeyboard final : public Keyboard {
 public:
  WatchedKeyboard(HotKeys& owner, bool actsOnRequests) : hotKeys(owner), acts(actsOnRequests) {}
  std::optional<Key> ReadKey() override { return hotKeys.ReadWatched(acts); }
  bool KeyWaiting() override { return hotKeys.KeyWaitingWatched(acts); }
  void DiscardTypeAhead() override { hotKeys.DiscardWatched(); }

 private:
  HotKeys& hotKeys;
  bool acts;
};

HotKeys::HotKeys(Keyboard* consoleKeys, Keyboard& replyKeys, Printer& standardPrinter,
                 Hooks hostHooks)
    : console(consoleKeys),
      replies(replyKeys),
      printer(standardPrinter),
      hooks(std::move(hostHooks)),
      lineEditorKeys(std::make_unique<WatchedKeyboard>(*this, true)),
      processKeys(std::make_unique<WatchedKeyboard>(*this, false)) {}

HotKeys::~HotKeys() = default;

void HotKeys::InstallKeyboardWatcher() {
  if (installed) return;
  installed = true;
  if (hooks.inputSignal) hooks.inputSignal(true);
  // Input that came before the signal was on announced itself to nobody.
  RequestPollAttention();
}

void HotKeys::RemoveKeyboardWatcher() {
  if (!installed) return;
  if (hooks.inputSignal) hooks.inputSignal(false);
  installed = false;
}

void HotKeys::TakeKeysTypedDuringCommand() {
  if (console == nullptr) return;
  while (console->KeyWaiting()) {
    const std::optional<Key> key = console->ReadKey();
    if (!key) return;
    if (!IsHotKeyStroke(*key)) Pass(*key);
  }
}

void HotKeys::Poll() {
  if (!installed) return;
  TakeArrivedKeys();
  ActOnRequests();
}

void HotKeys::See(const Key& key) {
  if (!WatchKeyStroke(state, key)) Pass(key);
}

void HotKeys::Pass(const Key& key) {
  // The system drops the keys typed ahead when it queues the break mark.
  if (key.name == KeyName::kBreak) passed.clear();
  if (console == &replies || key.name == KeyName::kBreak) passed.push_back(key);
}

void HotKeys::TakeArrivedKeys() {
  if (console == nullptr) return;
  while (console->KeyWaiting()) {
    const std::optional<Key> key = console->ReadKey();
    if (!key) return;
    See(*key);
  }
}

void HotKeys::ActOnRequests() {
  if (!std::exchange(state.requestNoted, false)) return;
  // Whatever ends the wait, a pause holds only inside it.
  const AtScopeEnd pauseEnds([this] { state.paused = false; });
  while (!state.requests.empty() || state.paused) {
    if (state.requests.empty()) {
      WaitDuringPause();
      continue;
    }
    const HotKeyRequest request = state.requests.front();
    state.requests.pop_front();
    switch (request) {
      case HotKeyRequest::kPause:
        state.paused = true;
        break;
      case HotKeyRequest::kEndPause:
        state.paused = false;
        break;
      case HotKeyRequest::kPrinterEcho:
        SwitchPrinterEcho();
        break;
    }
  }
  state.requestNoted = false;
}

void HotKeys::WaitDuringPause() {
  if (hooks.beforePause) hooks.beforePause();
  const std::optional<Key> key = console != nullptr ? console->ReadKey() : std::nullopt;
  if (!key) {
    // No key can come any more to end the pause.
    state.paused = false;
    return;
  }
  See(*key);
}

void HotKeys::SwitchPrinterEcho() {
  state.printerEcho = !state.printerEcho;
  AtPrinter([&] {
    if (state.printerEcho) {
      printer.StartJob();
    } else {
      printer.EndJob();
    }
  });
}

void HotKeys::KeyWaitPass() {
  // With redirected input the console is read only for its hot keys.
  if (installed && console != nullptr && console != &replies) TakeArrivedKeys();
  ActOnRequests();
}

void HotKeys::CatchUp() {
  // What arrived since the queued keys goes behind them, and a break request
  // among it drops them, as the break key drops the keys typed ahead.
  if (!passed.empty() && WatchesReplies()) TakeArrivedKeys();
}

std::optional<Key> HotKeys::ReadWatched(bool acts) {
  for (;;) {
    if (acts) KeyWaitPass();
    CatchUp();
    if (!passed.empty()) {
      const Key key = passed.front();
      passed.pop_front();
      return key;
    }
    if (!WatchesReplies()) return replies.ReadKey();
    const std::optional<Key> key = console->ReadKey();
    if (!key) return key;
    See(*key);
  }
}

bool HotKeys::KeyWaitingWatched(bool acts) {
  for (;;) {
    if (acts) KeyWaitPass();
    CatchUp();
    if (!passed.empty()) return true;
    if (!WatchesReplies()) return replies.KeyWaiting();
    if (!console->KeyWaiting()) return false;
    const std::optional<Key> key = console->ReadKey();
    // The end of the input is for ReadKey to report.
    if (!key) return true;
    See(*key);
  }
}

void HotKeys::DiscardWatched() {
  passed.clear();
  replies.DiscardTypeAhead();
}

void HotKeys::EchoPrinted(std::string_view bytes) {
  if (state.printerEcho && !bytes.empty()) AtPrinter([&] { printer.Print(bytes); });
}

void HotKeys::EndPrinterEcho() {
  if (!state.printerEcho) return;
  state.printerEcho = false;
  AtPrinter([&] { printer.EndJob(); });
}

}  // namespace kelvane
