#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/KelvaneError.h"
#include "console/keys/Keyboard.h"
#include "console/screen/TextScreen.h"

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

// What the line input needs of number text: the value, the index just after
// the number text, and 0 or the error number (6, 13) that the text gives.
struct ReplyNumber {
  float value = 0.0f;
  std::size_t end = 0;
  MessageKey error = 0;
};
// Reads number text from `start` on without throwing. The console library does
// not depend on the number text of the data files; whoever builds the line
// input hands it ParseNumber through this seam.
using NumberParser = ReplyNumber (*)(std::string_view text, std::size_t start);

// What a form asks of the line editor beyond a plain reply: the value being
// changed as the line to start from (the cursor at its end), and a note of the
// line as it stands, told at the start and after every change, so that what
// the value would do can be shown beside it while it is typed.
struct ReplyWatch {
  std::string initialLine;
  // replyRow: the row the reply begins on now, which moves when the reply
  // scrolls the window and after a resize or a continue (when the watch is
  // told again, the line unchanged), so that what is drawn beside the reply
  // can follow it. May draw anywhere on the screen in any colours: the print
  // position and the colours are put back after it. Told only while the reply
  // is drawn on the screen and standard output is the screen.
  std::function<void(std::string_view line, int replyRow)> lineChanged;
};

// The program's only way of asking the operator: prints the prompt, lets the
// operator type and edit one line, and hands back values only when the whole
// line fits the items; otherwise "Redo from start" and the request again.
// inputIsConsole: keys come from the terminal (otherwise standard input is read
// byte by byte through the keyboard); outputIsConsole: standard output is the
// terminal. Standard output is reached through the screen, which counts its
// output column.
class LineInput {
 public:
  LineInput(TextScreen& screen, Keyboard& keyboard, bool inputIsConsole, bool outputIsConsole,
            NumberParser parseNumber);
  // Does not return when the operator breaks off (the break stop) or when
  // redirected input ends before Enter (error 62).
  std::vector<ReplyValue> ReadReply(const ReplyRequest& request);
  // Shorthands for the program's one-item requests.
  std::string ReadTextReply(std::string_view prompt);
  float ReadNumberReply(std::string_view prompt);
  // The line editor: shows the reply from the print position on and returns
  // the line when Enter ends it.
  std::string EditReply();
  // The same line editor, started on watch.initialLine (cut to the longest
  // reply) and telling watch.lineChanged of the line as it changes.
  std::string EditReply(const ReplyWatch& watch);

 private:
  std::vector<ReplyValue> ReadValues(std::string_view prompt, bool noQuestionMark, bool stayOnLine,
                                     std::span<const ItemType> items);

  TextScreen& screen;
  Keyboard& keyboard;
  bool inputIsConsole;
  bool outputIsConsole;
  NumberParser parseNumber;
};

}  // namespace kelvane
