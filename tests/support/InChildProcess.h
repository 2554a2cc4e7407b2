#pragma once

#include <chrono>
#include <functional>

namespace kelvane::testing {

// Runs check in a child process of its own, for checks that leave a mark on
// the whole process (a noted termination stays noted, signal handlers stay
// installed). The child's exit status is check's result; -1 when the child did
// not end within limit (it is killed then) or ended otherwise than by exit.
int ExitStatusInChild(const std::function<int()>& check, std::chrono::milliseconds limit);

}  // namespace kelvane::testing
