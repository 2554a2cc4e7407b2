#pragma once

#include <string>
#include <variant>
#include <vector>

#include "console/Keyboard.h"
#include "console/OutputStream.h"
#include "console/TextScreen.h"

namespace kelvane {

enum class ItemType { kTextItem = 3, kNumberItem = 4 };

struct ReplyRequest {
  std::string prompt;
  bool noQuestionMark = true;
  bool stayOnLine = false;
  std::vector<ItemType> items;
};

// A text for a kTextItem, a single-precision number for a kNumberItem.
using ReplyValue = std::variant<std::string, float>;

// The program's only way of asking the operator: prints the prompt, lets the
// operator type and edit one line, and hands back values only when the whole
// line fits the items; otherwise "Redo from start" and the request again.
class LineInput {
 public:
  LineInput(TextScreen& screen, Keyboard& keyboard, OutputStream& standardOutput,
            bool inputIsConsole, bool outputIsConsole);
  std::vector<ReplyValue> ReadReply(const ReplyRequest& request);
  // Shorthands for the program's one-item requests.
  std::string ReadTextReply(const std::string& prompt);
  float ReadNumberReply(const std::string& prompt);

 private:
  TextScreen& screen;
  Keyboard& keyboard;
  OutputStream& standardOutput;
  bool inputIsConsole;
  bool outputIsConsole;
};

}  // namespace kelvane
