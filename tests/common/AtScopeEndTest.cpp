/*
 * Checks that a scope-end action runs exactly once however the scope is left, and that an error
 * from the scope itself hides one from the action.
 */
#include <gtest/gtest.h>

#include "common/AtScopeEnd.h"
#include "common/KelvaneError.h"

namespace kelvane {
namespace {

MessageKey ErrorLeaving(MessageKey inScope, MessageKey inAction, int& actions) {
  try {
    const AtScopeEnd atEnd([&] {
      // Counted before the raise, so that an action that fails still shows as one run.
      ++actions;
      if (inAction != 0) RaiseError(inAction);
    });
    if (inScope != 0) RaiseError(inScope);
  } catch (const KelvaneError& error) {
    return error.Key();
  }
  // Key 0 stands for no error.
  return 0;
}

TEST(AtScopeEnd, RunsOnEveryEndAndTheScopesOwnErrorWins) {
  const struct {
    const char* name;
    MessageKey inScope;
    MessageKey inAction;
    MessageKey leaving;
  } cases[] = {
      {"normal end", 0, 0, 0},
      {"the scope fails", 53, 0, 53},
      {"the action fails after a normal end", 0, 61, 61},
      {"both fail", 53, 61, 53},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int actions = 0;
    EXPECT_EQ(ErrorLeaving(c.inScope, c.inAction, actions), c.leaving);
    EXPECT_EQ(actions, 1);
  }
}

}  // namespace
}  // namespace kelvane
