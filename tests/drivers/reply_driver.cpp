// Runs the line input on the real stack (PosixTerminal in raw mode, TextScreen,
// the terminal keyboard or redirected standard input, inside the process
// layer, RunKelvane) through a script of operations given as arguments, one per argument:
//
//   clear | at ROW COLUMN | print TEXT
//   text PROMPT | number PROMPT      a one-item reply, as the program asks
//   ask FLAGS ITEMS PROMPT           FLAGS: the flags byte (bit 0 no question
//                                    mark, bit 1 stay on the line); ITEMS: t and
//                                    n for text and number items
//
// Every accepted reply is written to standard error as one line "reply" and
// its values, each after a blank: a text with its bytes as \xNN below 32 and
// from 127 on, a number in %g form. The script's end is the normal end (exit
// 0); the break stop, the error stop and the signals end as the process layer
// ends them.

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramRunner.h"
#include "console/reply/LineInput.h"
#include "console/screen/TextScreen.h"
#include "support/ReplyNumberParser.h"

namespace kelvane {
namespace {

std::string Shown(const std::vector<ReplyValue>& values) {
  std::string line = "reply";
  char piece[32];
  for (const ReplyValue& value : values) {
    line += ' ';
    if (const float* number = std::get_if<float>(&value)) {
      std::snprintf(piece, sizeof piece, "%g", static_cast<double>(*number));
      line += piece;
      continue;
    }
    for (const char c : std::get<std::string>(value)) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte >= 127 || byte == '\\') {
        std::snprintf(piece, sizeof piece, "\\x%02X", byte);
        line += piece;
      } else {
        line += c;
      }
    }
  }
  return line + "\n";
}

void Report(const std::string& line) {
  [[maybe_unused]] const ssize_t written = write(2, line.data(), line.size());
}

void Run(TextScreen& screen, LineInput& input, const std::string& operation) {
  std::istringstream words(operation);
  std::string verb;
  words >> verb;
  const std::string rest =
      operation.size() > verb.size() ? operation.substr(verb.size() + 1) : std::string();
  if (verb == "clear") {
    screen.ClearScreen();
  } else if (verb == "at") {
    int row = 1, column = 1;
    words >> row >> column;
    screen.SetPrintPosition({row, column});
  } else if (verb == "print") {
    screen.PrintText(rest);
  } else if (verb == "text") {
    Report(Shown({input.ReadTextReply(rest)}));
  } else if (verb == "number") {
    Report(Shown({input.ReadNumberReply(rest)}));
  } else if (verb == "ask") {
    int flags = 1;
    std::string items;
    words >> flags >> items;
    std::string prompt;
    std::getline(words >> std::ws, prompt);
    ReplyRequest request{prompt, (flags & 1) != 0, (flags & 2) != 0, {}};
    for (const char item : items) {
      request.items.push_back(item == 'n' ? ItemType::kNumberItem : ItemType::kTextItem);
    }
    Report(Shown(input.ReadReply(request)));
  } else {
    Report("reply_driver: unknown operation " + operation + "\n");
  }
}

int Main(int argc, char** argv) {
  return RunKelvane(
      [&](ConsoleServices& console) {
        for (int i = 1; i < argc; ++i) Run(console.screen, console.lineInput, argv[i]);
        return 0;
      },
      [] {}, testing::ParseReplyNumber);
}

}  // namespace
}  // namespace kelvane

int main(int argc, char** argv) { return kelvane::Main(argc, argv); }
