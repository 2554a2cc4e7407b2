#pragma once

// The kitty keyboard protocol as the tests speak it for the emulator, since
// libvterm has none: the program's first query answered by hand as a terminal
// that has the protocol, and the protocol's push and pop marks in its output.

#include <string>
#include <string_view>

#include "harness/PtyProgram.h"

namespace kelvane::testing::kitty {

// The program's first query: the protocol's flags, the cursor report, DA1.
inline constexpr std::string_view kFirstQuery = "\x1b[?u\x1b[6n\x1b[c";
// The answer of a terminal with the protocol and no flags set yet.
inline constexpr std::string_view kAnswer = "\x1b[?0u\x1b[1;1R\x1b[?62;22c";
inline constexpr std::string_view kPush = "\x1b[>1u";
inline constexpr std::string_view kPop = "\x1b[<u";

// For a program started with answerQueries off: waits for its first query,
// answers it as a terminal with the protocol, leaves the later ones to the
// emulator, and waits until the program has pushed its flags. False when the
// query or the push does not come.
bool AnswerFirstQuery(PtyProgram& program);

// The pushes ('+') and pops ('-') in output, in the order they were sent.
std::string PushesAndPops(std::string_view output);

}  // namespace kelvane::testing::kitty
