#include "console/hotkeys/StepPoll.h"

#include "common/SignalNotes.h"
#include "console/hotkeys/HotKeys.h"

namespace kelvane {
namespace {

ErrorLocation currentLocation;

}  // namespace

void PollBetweenSteps(ErrorLocation step) {
  currentLocation = step;
  // One exchange and one test when nothing came: no system call, no allocation.
  if (!TakePollAttention()) return;
  ThrowIfTerminationPending();
  ActOnJobControl();
  if (HotKeys* hotKeys = HotKeys::Active()) hotKeys->Poll();
}

ErrorLocation CurrentLocation() { return currentLocation; }

}  // namespace kelvane
