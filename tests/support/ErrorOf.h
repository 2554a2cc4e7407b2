#pragma once

#include <functional>

#include "common/KelvaneError.h"

namespace kelvane::testing {

// The error an action raises, or 0 when it raises none.
inline MessageKey ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const KelvaneError& error) {
    return error.Key();
  }
  return 0;
}

// What the error an action raises says the program was at; a subject of kind
// kNone when it raises none.
inline KelvaneError::Subject SubjectOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const KelvaneError& error) {
    return error.About();
  }
  return {};
}

}  // namespace kelvane::testing
