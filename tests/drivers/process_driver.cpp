// Runs the process layer (RunKelvane) around a small scripted control program,
// chosen by the first argument:
//   missing-file       clears the screen, then opens a file that does not exist
//                      (error 53)
//   written-then-error writes the number 42 to OUT.TXT on channel 1, then opens
//                      a missing file on channel 2 with channel 1 still open
//   reply              prints "waiting", reads a reply, prints it, ends normally
//   reply-then END     reads a reply, then ends by END: "error" (error 53),
//                      "termination" (SIGTERM) or "crash" (SIGFPE)
//   break              prints "prompt>" and reads a reply (to be broken off)
//   command CMD...     for each CMD: prints "before>", runs it, prints "<after";
//                      then reads a reply and ends normally
//   normal STATUS      ends normally with that status
//   fault              a low-level fault (0x9A03)
//   crash              draws, then receives SIGFPE
// Every step is preceded by the poll, with locations 0040:0100, 0040:0101, ...
#include <signal.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/ProgramRunner.h"
#include "common/KelvaneError.h"
#include "datafiles/FileChannels.h"
#include "datafiles/NumberText.h"

namespace {

using namespace kelvane;

constexpr std::uint16_t kSegment = 0x0040;

ReplyNumber ReadNumber(std::string_view text, std::size_t start) {
  const ParsedNumber number = ParseNumber(text, start);
  return ReplyNumber{number.value, number.end, number.error};
}

class Script {
 public:
  Script(std::vector<std::string> scriptArguments, FileChannels& fileChannels)
      : arguments(std::move(scriptArguments)), files(fileChannels) {}

  int Run(ConsoleServices& console) {
    steps = &console.stepPoll;
    const std::string mode = arguments.empty() ? "" : arguments[0];
    if (mode == "missing-file") {
      Step();
      console.screen.ClearScreen();
      Step();
      files.OpenFile("I", 1, "NOSUCH.CHG");
    }
    if (mode == "written-then-error") {
      Step();
      files.OpenFile("O", 1, "OUT.TXT");
      files.SelectOutput(1);
      files.WriteNumberLine(42);
      Step();
      files.OpenFile("I", 2, "NOSUCH.CHG");
    }
    if (mode == "reply") {
      Step();
      console.screen.PrintLine("waiting");
      Step();
      const std::string reply = console.lineInput.ReadTextReply("");
      Step();
      console.screen.PrintLine("got " + reply);
      return 0;
    }
    if (mode == "reply-then") {
      Step();
      console.lineInput.ReadTextReply("");
      const std::string end = arguments.at(1);
      if (end == "error") files.OpenFile("I", 1, "NOSUCH.CHG");
      if (end == "termination") raise(SIGTERM);
      if (end == "crash") raise(SIGFPE);
      Step();
      return 0;
    }
    if (mode == "break") {
      Step();
      console.screen.PrintText("prompt>");
      Step();
      console.lineInput.ReadTextReply("");
      return 0;
    }
    if (mode == "command") {
      for (std::size_t index = 1; index < arguments.size(); ++index) {
        Step();
        console.screen.PrintText("before>");
        Step();
        console.commands.RunCommandLine(arguments[index], {'S'});
        Step();
        console.screen.PrintText("<after");
      }
      Step();
      console.lineInput.ReadTextReply("");
      return 0;
    }
    if (mode == "normal") return std::atoi(arguments.at(1).c_str());
    if (mode == "fault") {
      Step();
      RaiseError(messages::kIntegerDivideByZero);
    }
    if (mode == "crash") {
      Step();
      console.screen.ClearScreen();
      console.screen.PrintText("about to crash");
      console.screen.Flush();
      raise(SIGFPE);
    }
    return 99;
  }

 private:
  void Step() { steps->PollBetweenSteps({kSegment, nextOffset++}); }

  std::vector<std::string> arguments;
  FileChannels& files;
  StepPoll* steps = nullptr;
  std::uint16_t nextOffset = 0x0100;
};

}  // namespace

int main(int argc, char** argv) {
  FileChannels files;
  Script script(std::vector<std::string>(argv + 1, argv + argc), files);
  return RunKelvane([&](ConsoleServices& console) { return script.Run(console); },
                    [&] { files.CloseChannels(); }, ReadNumber);
}
