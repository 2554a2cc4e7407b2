#pragma once

#include "control/ControlContext.h"
#include "control/EntryPoint.h"
#include "control/StepCounter.h"

namespace kelvane {

// The steps of one run through an entry point. Each step begins with the poll
// between steps, which records the step's error location: the entry point's
// number and the step's.
class EntrySteps final : public StepCounter {
 public:
  EntrySteps(ControlContext& runContext, EntryPoint steppedEntry)
      : context(runContext), entry(steppedEntry) {}

 private:
  void Begun(Number step) override {
    context.console.stepPoll.PollBetweenSteps(
        ErrorLocation{static_cast<std::uint16_t>(entry), step});
  }

  ControlContext& context;
  EntryPoint entry;
};

}  // namespace kelvane
