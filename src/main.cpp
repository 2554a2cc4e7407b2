#include <cstddef>
#include <string_view>

#include "app/ProgramRunner.h"
#include "control/ControlProgram.h"
#include "datafiles/FileChannels.h"
#include "datafiles/NumberText.h"

namespace {

// The line input reads numbers with the data files' number text, handed in
// here because the console does not depend on the data files.
kelvane::ReplyNumber ParseReplyNumber(std::string_view text, std::size_t start) {
  const kelvane::ParsedNumber parsed = kelvane::ParseNumber(text, start);
  return {parsed.value, parsed.end, parsed.error};
}

}  // namespace

int main() {
  kelvane::FileChannels files;
  return kelvane::RunKelvane(
      [&](kelvane::ConsoleServices& console) { return kelvane::RunControlProgram(console, files); },
      [&] { files.ReleaseChannels(); }, ParseReplyNumber);
}
