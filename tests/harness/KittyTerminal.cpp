/*
 * Plays the terminal's side of the opening exchange by searching all the output collected so far,
 * and reduces that output to its push and pop marks.
 */
#include "harness/KittyTerminal.h"

namespace kelvane::testing::kitty {

bool AnswerFirstQuery(PtyProgram& program) {
  if (!program.WaitFor([&] { return program.Output().find(kFirstQuery) != std::string::npos; },
                       kDefaultTimeout, "the first query")) {
    return false;
  }
  program.Type(kAnswer);
  // Switched on only now, so that the emulator does not answer the first query as well.
  program.SetAnswerQueries(true);
  return program.WaitFor([&] { return program.Output().find(kPush) != std::string::npos; },
                         kDefaultTimeout, "the kitty keyboard flags pushed");
}

std::string PushesAndPops(std::string_view output) {
  std::string marks;
  for (std::size_t at = 0; at < output.size(); ++at) {
    if (output.substr(at).starts_with(kPush)) marks += '+';
    if (output.substr(at).starts_with(kPop)) marks += '-';
  }
  return marks;
}

}  // namespace kelvane::testing::kitty
