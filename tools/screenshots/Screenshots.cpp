// Takes the README's pictures of the real program on a real terminal
// emulator: kelvane runs in a pseudo-terminal on a board directory, the keys
// of each scene are typed, and the emulator's screen is written as an SVG.
//
//   kelvane_screenshots OUTPUT_DIR BOARD_DIR KELVANE [NAME=VALUE...]
//
// The NAME=VALUE pairs are added to the program's environment (a fixed clock,
// for pictures that do not change from one run to the next).
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "ScreenSvg.h"
#include "harness/PtyProgram.h"
#include "harness/TerminalKeys.h"

namespace {

using kelvane::screenshots::ScreenSvg;
using kelvane::testing::PtyOptions;
using kelvane::testing::PtyProgram;
namespace keys = kelvane::testing::keys;

const std::regex kPrompt(R"([0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{2}-[0-9]{2}-[0-9]{4}:.*>)");

bool PromptOnRow(PtyProgram& program, int row) {
  return program.WaitFor([&] { return std::regex_search(program.Screen().RowText(row), kPrompt); });
}

// The program waits for a reply on that row: the cursor is shown at the end of
// what the row holds, so the picture is taken when the screen is complete.
bool AwaitsAReplyOnRow(PtyProgram& program, int row) {
  return program.WaitFor([&] {
    std::string text = program.Screen().RowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const auto cursor = program.Screen().CursorPosition();
    return program.Screen().CursorVisible() && cursor.row == row &&
           cursor.column == static_cast<int>(text.size()) + 1;
  });
}

void Reply(PtyProgram& program, std::string_view text) {
  program.Type(text);
  program.Type(keys::kEnter);
}

bool Write(const std::string& path, const std::string& svg) {
  std::ofstream file(path, std::ios::binary);
  file << svg;
  return static_cast<bool>(file);
}

int Fail(PtyProgram& program, const char* what) {
  std::fprintf(stderr, "kelvane_screenshots: %s\n%s\n", what, program.Describe().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR BOARD_DIR KELVANE [NAME=VALUE...]\n", argv[0]);
    return 2;
  }
  const std::string output = argv[1];
  PtyOptions options;
  options.arguments = {argv[3]};
  options.workingDirectory = argv[2];
  options.size = {80, 25};
  options.environment["COLORTERM"] = "truecolor";
  options.environment["PATH"] = std::string(argv[2]) + ":" + options.environment["PATH"];
  for (int index = 4; index < argc; ++index) {
    const std::string pair = argv[index];
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos) continue;
    options.environment[pair.substr(0, equals)] = pair.substr(equals + 1);
  }

  PtyProgram program(options);
  if (!PromptOnRow(program, 1)) return Fail(program, "no prompt");

  // The prompt with the list of commands above it.
  Reply(program, "?");
  if (!PromptOnRow(program, 8) || !AwaitsAReplyOnRow(program, 8))
    return Fail(program, "no prompt below the help list");
  if (!Write(output + "/prompt-help.svg",
             ScreenSvg(program.Screen(), "Kelvane: the prompt below the list of commands")))
    return Fail(program, "cannot write prompt-help.svg");

  // The colour editor, waiting for its letter.
  Reply(program, "c");
  if (!program.WaitForRowText(13, "Enter letter to change:") || !AwaitsAReplyOnRow(program, 13))
    return Fail(program, "no colour editor");
  if (!Write(output + "/colour-editor.svg",
             ScreenSvg(program.Screen(), "Kelvane: the colour editor")))
    return Fail(program, "cannot write colour-editor.svg");

  Reply(program, "q");
  if (!PromptOnRow(program, 14)) return Fail(program, "no prompt after the colour editor");
  Reply(program, "q");
  const auto status = program.WaitForExit();
  if (!status || !(*status == kelvane::testing::ExitStatus::Code(0)))
    return Fail(program, "the program did not end cleanly");
  return 0;
}
