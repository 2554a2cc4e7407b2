/*
 * Stores the step before checking for termination, so CurrentLocation names that step even when
 * the check throws.
 */
#include "console/StepPoll.h"

#include "console/posix/Signals.h"

namespace kelvane {
namespace {

ErrorLocation currentLocation;

}  // namespace

void PollBetweenSteps(ErrorLocation step) {
  currentLocation = step;
  ThrowIfTerminationPending();
}

ErrorLocation CurrentLocation() { return currentLocation; }

}  // namespace kelvane
