#pragma once

#include <cstdint>

#include "control/BoardReading.h"
#include "control/ControlContext.h"
#include "control/EntryPoint.h"

namespace kelvane {

// The steps of one run through an entry point, numbered from 1 in the order
// they stand in the code, so that each step's number follows from where it
// stands. Each step begins with the poll between steps, which records the
// step's error location.
class EntrySteps {
 public:
  using Number = std::uint16_t;

  EntrySteps(ControlContext& runContext, EntryPoint steppedEntry)
      : context(runContext), entry(steppedEntry) {}

  // Begins the step that stands next in the code.
  void Begin() { Begin(Reserve()); }

  // The number of a step that stands next in the code but may run elsewhere:
  // in a loop, where it keeps its number on every pass, or in a branch that may
  // not be taken, so that the steps after it keep theirs.
  Number Reserve() { return next++; }

  // Begins a reserved step.
  void Begin(Number step) {
    context.console.stepPoll.PollBetweenSteps(
        ErrorLocation{static_cast<std::uint16_t>(entry), step});
  }

  // The number the step that stands next in the code gets.
  Number Next() const { return next; }

  // For a board file's reading, whose steps carry their numbers themselves:
  // each begins as a step of this entry point, and the count goes on after the
  // last one begun.
  ReadingWatch Watch() {
    return {[this](std::uint16_t step) {
      Begin(step);
      next = static_cast<Number>(step + 1);
    }};
  }

 private:
  ControlContext& context;
  EntryPoint entry;
  Number next = 1;
};

}  // namespace kelvane
