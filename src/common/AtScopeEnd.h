#pragma once

#include <exception>
#include <utility>

namespace kelvane {

// Runs an action when the scope it guards ends, whichever way it ends. The
// action may fail as the scope's own last step would. When the scope ends with
// an error already on its way, that error is the one that goes on: a failure
// of the action then is dropped, since a second error cannot leave a
// destructor during unwinding.
template <typename Action>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Action scopeEndAction) : action(std::move(scopeEndAction)) {}
  ~AtScopeEnd() noexcept(false) {
    if (std::uncaught_exceptions() == errorsOnTheirWay) {
      action();
    } else {
      try {
        action();
      } catch (...) {
      }
    }
  }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  Action action;
  int errorsOnTheirWay = std::uncaught_exceptions();
};

}  // namespace kelvane
