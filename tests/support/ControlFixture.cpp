#include "support/ControlFixture.h"

#include "control/ControlProgram.h"
#include "support/ReplyNumberParser.h"

namespace kelvane::testing {

ControlFixture::ControlFixture(const BoardFiles& boardFiles, ConsoleKind kind)
    : board(boardFiles),
      redirected(kind == ConsoleKind::kRedirected),
      screen(terminal, output, !redirected),
      lineInput(screen, keys, !redirected, !redirected, ParseReplyNumber),
      commands(screen, host, nullptr, {},
               [](std::string_view) -> std::optional<std::string> { return std::nullopt; }),
      console{screen, lineInput, commands, clock, poll},
      context{state, console, files} {}

// The keys are queued before the layer starts, so the program finds the whole burst waiting. The
// process state gets the same redirected flag as the screen and the line input, so that all of
// them agree on where the console is.
int ControlFixture::Run(std::string_view typed) {
  keys.Type(typed);
  ProcessState processState;
  processState.inputRedirected = redirected;
  processState.outputRedirected = redirected;
  ProcessLayer layer(processState, screen, terminal, keys, output, poll, nullptr,
                     [this] { files.ReleaseChannels(); });
  return layer.Run([this] {
    // Called within the layer's function, so the start of the screen runs under the layer just as
    // the program does.
    screen.StartScreen();
    return RunControlProgram(console, files);
  });
}

std::vector<std::vector<std::string>> ControlFixture::CommandsRun() const {
  std::vector<std::vector<std::string>> calls;
  for (const RecordingCommandHost::Call& call : host.calls) calls.push_back(call.arguments);
  return calls;
}

std::vector<CommandChoice> ControlFixture::ChoicesRun() const {
  std::vector<CommandChoice> choices;
  for (const RecordingCommandHost::Call& call : host.calls) choices.push_back(call.choice);
  return choices;
}

}  // namespace kelvane::testing
