#include "common/SignalNotes.h"

#include <atomic>
#include <utility>

#include "common/Termination.h"

namespace kelvane {
namespace {

std::atomic<int> terminationSignal{0};
std::atomic<bool> breakRequested{false};
std::atomic<bool> resizeRequested{false};
std::atomic<bool> pollAttention{false};
std::atomic<bool> stopRequested{false};
std::atomic<bool> continued{false};
std::function<void()> jobControlAction;
void (*plainStop)() = nullptr;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers set these notes");

}  // namespace

int PendingTerminationSignal() { return terminationSignal.load(); }

void ThrowIfTerminationPending() {
  if (const int signalNumber = terminationSignal.load(); signalNumber != 0) {
    throw TerminationRequested{signalNumber};
  }
}

void NoteTermination(int signalNumber) {
  int expected = 0;
  terminationSignal.compare_exchange_strong(expected, signalNumber);
  pollAttention.store(true);
}

void NoteBreakRequest() { breakRequested.store(true); }
bool TakeBreakRequest() { return breakRequested.load() && breakRequested.exchange(false); }

void NoteResizeRequest() { resizeRequested.store(true); }
bool TakeResizeRequest() { return resizeRequested.load() && resizeRequested.exchange(false); }

// Each take is a plain load first, and an exchange only when the note is set:
// the poll runs before every step and the break is looked for at every key,
// and a locked exchange there costs more than the rest of an empty poll.
bool TakePollAttention() { return pollAttention.load() && pollAttention.exchange(false); }
void RequestPollAttention() { pollAttention.store(true); }

void NoteStopRequest() {
  stopRequested.store(true);
  pollAttention.store(true);
}

void NoteContinued() {
  continued.store(true);
  pollAttention.store(true);
}

bool TakeStopRequest() { return stopRequested.exchange(false); }
bool TakeContinueNote() { return continued.exchange(false); }

void SetJobControlAction(std::function<void()> action) { jobControlAction = std::move(action); }
void SetPlainStop(void (*stop)()) { plainStop = stop; }

void ActOnJobControl() {
  if (!stopRequested.load() && !continued.load()) return;
  if (jobControlAction) {
    jobControlAction();
    return;
  }
  if (TakeStopRequest() && plainStop != nullptr) plainStop();
  TakeContinueNote();
}

}  // namespace kelvane
