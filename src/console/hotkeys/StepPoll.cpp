#include "console/hotkeys/StepPoll.h"

#include "common/SignalNotes.h"

namespace kelvane {

void StepPoll::PollBetweenSteps(ErrorLocation step) {
  currentLocation = step;
  // One load and one test when nothing came: no system call, no allocation.
  if (!TakePollAttention()) return;
  ThrowIfTerminationPending();
  ActOnJobControl();
  if (hotKeys != nullptr) hotKeys->Poll();
}

}  // namespace kelvane
