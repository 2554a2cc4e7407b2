#pragma once

#include <cassert>
#include <cstdint>
#include <limits>

namespace kelvane {

// The steps of a run through an entry point, numbered from 1 in the order they
// stand in the code, so that each step's number follows from where it stands;
// a board file's reading is handed the count of the entry point it runs in and
// numbers its steps on from there. A number is never written down: it is
// handed out by the count, so no step can take a number that another step
// already has, or leave one out.
class StepCounter {
 public:
  using Number = std::uint16_t;

  // The number of a step that stands next in the code but may run elsewhere:
  // in a loop, where it keeps its number on every pass, or in a branch that may
  // not be taken, so that the steps after it keep theirs. Only its own count
  // makes one.
  class Reserved {
   public:
    Number Value() const { return number; }

   private:
    friend class StepCounter;
    Reserved(const StepCounter& reservedBy, Number reservedNumber)
        : counter(&reservedBy), number(reservedNumber) {}
    const StepCounter* counter;
    Number number;
  };

  StepCounter(const StepCounter&) = delete;
  StepCounter& operator=(const StepCounter&) = delete;

  // Begins the step that stands next in the code.
  void Begin() { Begin(Reserve()); }

  Reserved Reserve() {
    assert(next < std::numeric_limits<Number>::max() && "an entry point has room for its steps");
    return Reserved(*this, next++);
  }

  // Begins a reserved step. Its number was handed out by this count, before
  // the steps that stand after it.
  void Begin(Reserved step) {
    assert(step.counter == this && "a step is begun by the count that reserved it");
    assert(step.number < next);
    Begun(step.number);
  }

  // The number the step that stands next in the code gets.
  Number Next() const { return next; }

  // Before each field a board file's reading reads, within its step: the board
  // check notes there where in the file the field begins.
  virtual void BeforeField() {}

 protected:
  StepCounter() = default;
  ~StepCounter() = default;

  // A step begins, with its number.
  virtual void Begun(Number step) = 0;

 private:
  Number next = 1;
};

}  // namespace kelvane
