#pragma once

#include <cstdint>

#include "console/hotkeys/HotKeys.h"

namespace kelvane {

// Where in the control program a step runs: the pair of numbers that the error
// report shows as the error location, four hex digits each.
struct ErrorLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  bool operator==(const ErrorLocation&) const = default;
};

// The poll between steps, one for the whole run. The control program runs it
// before every step; the error stop asks it where the program was.
class StepPoll {
 public:
  // hotKeys: the hot keys whose noted requests the poll acts on; nullptr when
  // the run has none.
  explicit StepPoll(HotKeys* runHotKeys) : hotKeys(runHotKeys) {}

  // Records the step as the error location, ends the program at once when a
  // termination signal is pending, and acts on the hot-key requests that the
  // keyboard watcher noted.
  void PollBetweenSteps(ErrorLocation step);

  // The step recorded by the last poll; 0000:0000 before the first one.
  ErrorLocation CurrentLocation() const { return currentLocation; }

 private:
  HotKeys* hotKeys;
  ErrorLocation currentLocation;
};

}  // namespace kelvane
