#include "console/reply/LineInput.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string>

#include "common/KelvaneError.h"
#include "common/MessageTable.h"
#include "console/reply/BreakStop.h"
#include "console/reply/ReplyEditing.h"
#include "console/reply/ReplyKeys.h"
#include "console/reply/ReplyLayout.h"
#include "console/reply/SplitReplyLine.h"

namespace kelvane {
namespace {

// One reply being typed: the keys through the key table into the editing
// state, and the state's changes onto the screen through its layout. While it
// runs it follows the screen, so that a resize or a continue shows the reply
// again at once.
class ReplyEditor final : public ScreenFollower {
 public:
  ReplyEditor(TextScreen& textScreen, Keyboard& keys, bool inputConsole, bool echoed,
              const ReplyWatch* replyWatch = nullptr)
      : screen(textScreen),
        keyboard(keys),
        inputIsConsole(inputConsole),
        echo(echoed),
        watch(replyWatch),
        layout(textScreen, echoed) {}

  std::string Edit();
  void TerminalChanged(bool continued, std::optional<int> rowsDown) override;

 private:
  std::optional<Key> NextKey(bool keyWaiting);
  // Shows what a step of editing the state changed.
  ReplyEdit Show(const ReplyEdit& edit);
  // The characters typed ahead into the line; nothing to do when there are none.
  void EmptyTheTypeAhead();
  void Finish();
  // The watch told of the line when it differs from what it was told last
  // (always when `always`), the print position and the colours kept.
  void TellWatch(bool always);

  TextScreen& screen;
  Keyboard& keyboard;
  bool inputIsConsole;
  bool echo;
  const ReplyWatch* watch;
  std::string toldLine;
  ReplyState state;
  ReplyLayout layout;
};

// The screen's follower for as long as the reply is typed.
class FollowingScope {
 public:
  FollowingScope(TextScreen& textScreen, ScreenFollower& follower, bool follow)
      : screen(textScreen), following(follow) {
    if (following) screen.SetFollower(&follower);
  }
  ~FollowingScope() {
    if (following) screen.SetFollower(nullptr);
  }
  FollowingScope(const FollowingScope&) = delete;
  FollowingScope& operator=(const FollowingScope&) = delete;

 private:
  TextScreen& screen;
  bool following;
};

std::string ReplyEditor::Edit() {
  layout.Anchor();
  const FollowingScope following(screen, *this, echo);
  if (watch != nullptr) {
    state.line = watch->initialLine.substr(0, kLongestReply);
    state.cursorIndex = state.line.size();
    ReplyEdit wholeLine;
    wholeLine.redrawFrom = 0;
    layout.Show(state.line, wholeLine);
    TellWatch(true);
  }
  for (;;) {
    const bool keyWaiting = keyboard.KeyWaiting();
    // Redirected input goes into the line 16 characters at a time or when an
    // editing byte comes; typed keys whenever the operator pauses.
    if (inputIsConsole && !keyWaiting) EmptyTheTypeAhead();
    const std::optional<Key> key = NextKey(keyWaiting);
    if (!key) {
      KelvaneError ended(errors::kInputPastEndOfFile);
      ended.Attach(KelvaneError::Subject::Kind::kReply, {});
      throw ended;
    }
    const KeyAction action = ActionOf(*key);
    if (action.action == ReplyAction::kType) {
      Show(TypeAheadInPlace(state, action.byte));
      continue;
    }
    EmptyTheTypeAhead();
    switch (Show(ApplyKeyInPlace(state, action)).outcome) {
      case ReplyEdit::Outcome::kEnter:
        Finish();
        return state.line;
      case ReplyEdit::Outcome::kBreak:
        layout.PlaceCursor(state.line, state.cursorIndex);
        // The break text is written at the display's cursor: bring it here.
        if (echo) screen.ShowCursor(CursorShape::kHidden);
        // Raises the break stop: nothing comes after it.
        BreakStop();
      case ReplyEdit::Outcome::kToggleSoftKeys:
        screen.SetSoftKeyLine(!screen.SoftKeysShown());
        break;
      case ReplyEdit::Outcome::kGoOn:
        break;
    }
  }
}

void ReplyEditor::TerminalChanged(bool continued, std::optional<int> rowsDown) {
  layout.Reshow(state.line, state.cursorIndex, continued, rowsDown);
  TellWatch(true);
  layout.PlaceCursor(state.line, state.cursorIndex);
}

ReplyEdit ReplyEditor::Show(const ReplyEdit& edit) {
  if (edit.beep) screen.Beep();
  layout.Show(state.line, edit);
  TellWatch(false);
  return edit;
}

void ReplyEditor::TellWatch(bool always) {
  if (watch == nullptr || !watch->lineChanged || !echo || !screen.OutputIsConsole()) return;
  if (!always && state.line == toldLine) return;
  toldLine = state.line;
  const ScreenPosition position = screen.PrintPosition();
  const auto foreground = static_cast<std::int16_t>(screen.Foreground());
  const auto background = static_cast<std::int16_t>(screen.Background());
  watch->lineChanged(state.line, layout.FirstRow());
  screen.SetColors(foreground, background, std::nullopt);
  screen.SetPrintPosition(position);
}

void ReplyEditor::EmptyTheTypeAhead() {
  if (!state.typeAhead.empty()) Show(EmptyTypeAheadInPlace(state));
}

std::optional<Key> ReplyEditor::NextKey(bool keyWaiting) {
  if (keyWaiting) return keyboard.ReadKey();
  const bool showCursor = inputIsConsole && echo;
  if (showCursor) {
    layout.PlaceCursor(state.line, state.cursorIndex);
    screen.ShowCursor(state.insertMode ? CursorShape::kInsert : CursorShape::kNormal);
  }
  screen.Flush();
  std::optional<Key> key = keyboard.ReadKey();
  if (showCursor) screen.ShowCursor(CursorShape::kHidden);
  return key;
}

void ReplyEditor::Finish() {
  // The reply drawn once more up to its end, from the cursor on (what lies
  // before the cursor is on the screen as it stands), then the print position
  // back on the cursor.
  layout.DrawCells(state.line, state.cursorIndex, state.line.size());
  // The whole reply, as that drawing shows it, goes to the printer echo; the
  // editing echo before it does not.
  if (echo) screen.EchoToPrinter(state.line);
  layout.PlaceCursor(state.line, state.cursorIndex);
  if (echo) screen.ShowCursor(CursorShape::kHidden);
  if (!screen.OutputIsConsole()) {
    for (char byte : state.line) screen.PutChar(static_cast<std::uint8_t>(byte));
  }
}

}  // namespace

LineInput::LineInput(TextScreen& textScreen, Keyboard& keys, bool inputConsole, bool outputConsole,
                     NumberParser numberParser)
    : screen(textScreen),
      keyboard(keys),
      inputIsConsole(inputConsole),
      outputIsConsole(outputConsole),
      parseNumber(numberParser) {}

std::string LineInput::EditReply() {
  // Nothing is echoed when neither side is the terminal.
  ReplyEditor editor(screen, keyboard, inputIsConsole, inputIsConsole || outputIsConsole);
  return editor.Edit();
}

std::string LineInput::EditReply(const ReplyWatch& watch) {
  ReplyEditor editor(screen, keyboard, inputIsConsole, inputIsConsole || outputIsConsole, &watch);
  return editor.Edit();
}

std::vector<ReplyValue> LineInput::ReadReply(const ReplyRequest& request) {
  return ReadValues(request.prompt, request.noQuestionMark, request.stayOnLine, request.items);
}

std::vector<ReplyValue> LineInput::ReadValues(std::string_view prompt, bool noQuestionMark,
                                              bool stayOnLine, std::span<const ItemType> items) {
  for (;;) {
    for (char byte : prompt) screen.PutChar(static_cast<std::uint8_t>(byte));
    if (!noQuestionMark) {
      screen.PutChar('?');
      screen.PutChar(' ');
    }
    const std::string line = EditReply();
    if (!stayOnLine) {
      screen.NewLine();
      // The line ending went to standard output; the screen's cursor still
      // has to leave the echoed reply.
      if (inputIsConsole && !outputIsConsole) screen.NewLineOnScreen();
    }
    try {
      if (std::optional<std::vector<ReplyValue>> values =
              SplitReplyLine(line, items, parseNumber)) {
        return std::move(*values);
      }
    } catch (const KelvaneError& error) {
      screen.NewLine();
      screen.PrintText(MessageText(error.Key()));
    }
    screen.NewLine();
    screen.PrintText(MessageText(messages::kRedoFromStart));
    screen.NewLine();
  }
}

std::string LineInput::ReadTextReply(std::string_view prompt) {
  static constexpr ItemType kText[] = {ItemType::kTextItem};
  std::vector<ReplyValue> values = ReadValues(prompt, true, false, kText);
  return std::get<std::string>(std::move(values.front()));
}

float LineInput::ReadNumberReply(std::string_view prompt) {
  static constexpr ItemType kNumber[] = {ItemType::kNumberItem};
  return std::get<float>(ReadValues(prompt, true, false, kNumber).front());
}

}  // namespace kelvane
