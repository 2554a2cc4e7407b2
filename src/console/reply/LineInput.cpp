#include "console/reply/LineInput.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string>

#include "common/MessageTable.h"
#include "console/reply/BreakStop.h"
#include "console/reply/SplitReplyLine.h"

namespace kelvane {
namespace {

constexpr std::size_t kLongestReply = 255;
constexpr std::size_t kTypeAheadSize = 16;
constexpr std::size_t kTabWidth = 8;
constexpr std::uint8_t kBlank = ' ';

enum class Action {
  kType,  // the key's byte is a typed character
  kEnter,
  kBackspace,
  kDelete,
  kEraseAll,
  kEraseToEnd,
  kHome,
  kEnd,
  kLeft,
  kRight,
  kWordLeft,
  kWordRight,
  kTab,
  kToggleInsert,
  kToggleSoftKeys,
  kBreak,
  kBeep,
  kNothing,
};

struct KeyAction {
  Action action = Action::kNothing;
  // Keys that end insert mode before they act.
  bool insertOff = false;
  std::uint8_t byte = 0;
};

constexpr KeyAction Off(Action action) { return {action, true, 0}; }
constexpr KeyAction Keep(Action action) { return {action, false, 0}; }
constexpr KeyAction Typed(std::uint8_t byte) { return {Action::kType, false, byte}; }

KeyAction ByteAction(std::uint8_t byte) {
  if (byte >= 32) return Typed(byte);
  switch (byte) {
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
      return Typed(byte);
    case 2:
      return Off(Action::kWordLeft);
    case 3:
      return Off(Action::kBreak);
    case 5:
      return Off(Action::kEraseToEnd);
    case 6:
      return Off(Action::kWordRight);
    case 8:
      return Keep(Action::kBackspace);
    case 9:
      return Keep(Action::kTab);
    case 10:
      return Off(Action::kNothing);
    case 11:
      return Off(Action::kHome);
    case 13:
      return Off(Action::kEnter);
    case 14:
      return Off(Action::kEnd);
    case 18:
      return Keep(Action::kToggleInsert);
    case 20:
      return Keep(Action::kToggleSoftKeys);
    case 21:
    case 27:
      return Off(Action::kEraseAll);
    case 28:
      return Off(Action::kRight);
    case 29:
      return Off(Action::kLeft);
    case 7:
    case 12:
    case 30:
    case 31:
      return Keep(Action::kBeep);
    default:
      return Keep(Action::kNothing);
  }
}

bool IsAsciiLetterOrDigit(std::uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

// The key table of the line editor. Shift does not change a cursor key; Alt
// with a cursor or editing key means nothing.
KeyAction ActionOf(const Key& key) {
  const Modifiers modifiers = key.modifiers;
  switch (key.name) {
    case KeyName::kByte:
      if (!modifiers.alt) return ByteAction(key.byte);
      return IsAsciiLetterOrDigit(key.byte) || key.byte == '-' || key.byte == '='
                 ? Keep(Action::kBeep)
                 : Keep(Action::kNothing);
    case KeyName::kGlyph:
      return Typed(key.byte);
    case KeyName::kNoGlyph:
      return Keep(Action::kBeep);
    case KeyName::kUp:
    case KeyName::kDown:
      return modifiers.ctrl || modifiers.alt ? Keep(Action::kNothing) : Keep(Action::kBeep);
    case KeyName::kPageUp:
    case KeyName::kPageDown:
      return modifiers.alt ? Keep(Action::kNothing) : Keep(Action::kBeep);
    case KeyName::kHome:
      if (modifiers.alt) return Keep(Action::kNothing);
      return modifiers.ctrl ? Keep(Action::kBeep) : Off(Action::kHome);
    case KeyName::kEnd:
      if (modifiers.alt) return Keep(Action::kNothing);
      return modifiers.ctrl ? Off(Action::kEraseToEnd) : Off(Action::kEnd);
    case KeyName::kLeft:
      if (modifiers.alt) return Keep(Action::kNothing);
      return modifiers.ctrl ? Off(Action::kWordLeft) : Off(Action::kLeft);
    case KeyName::kRight:
      if (modifiers.alt) return Keep(Action::kNothing);
      return modifiers.ctrl ? Off(Action::kWordRight) : Off(Action::kRight);
    case KeyName::kInsert:
      return modifiers.ctrl || modifiers.alt ? Keep(Action::kNothing) : Keep(Action::kToggleInsert);
    case KeyName::kDelete:
      return modifiers.ctrl || modifiers.alt ? Keep(Action::kNothing) : Keep(Action::kDelete);
    case KeyName::kFunction:
      return modifiers.shift || modifiers.ctrl || modifiers.alt ? Keep(Action::kBeep)
                                                                : Keep(Action::kNothing);
    case KeyName::kShiftTab:
    case KeyName::kCtrl2:
      return Keep(Action::kBeep);
    case KeyName::kBreak:
      return Off(Action::kBreak);
    default:
      return Keep(Action::kNothing);
  }
}

// The state of one reply being typed and how it stands on the screen. The
// reply is laid out in reading order from its first cell; its rows are
// remembered one by one, since scrolling moves them (and a reply that starts
// on the last row, which never scrolls, continues on the window's last row).
class ReplyEditor {
 public:
  ReplyEditor(TextScreen& textScreen, Keyboard& keys, bool inputConsole, bool echoed)
      : screen(textScreen), keyboard(keys), inputIsConsole(inputConsole), echo(echoed) {}

  std::string Edit();

 private:
  struct Place {
    std::size_t rowIndex;
    int column;
  };

  std::optional<Key> NextKey(bool keyWaiting);
  // Returns true when the key ended the reply.
  bool Handle(const Key& key);
  void TypeGroup(std::string_view bytes);
  void EmptyTypeAhead();
  void MoveCursor(std::size_t index);
  void Finish();

  void Anchor();
  Place PlaceOf(std::size_t index) const;
  ScreenPosition PositionOf(std::size_t index) const;
  // Shows the line from `from` on: to its end, and blanks over what is left of
  // a longer earlier version.
  void Redraw(std::size_t from);
  void DrawCells(std::size_t from, std::size_t to);
  void NewReplyRow(std::uint8_t firstByte);
  // Puts the print position on the cursor's cell; at the end of a reply that
  // fills its last column that cell is first made (a blank on the next row).
  void PlaceCursor();
  void FollowResize();

  TextScreen& screen;
  Keyboard& keyboard;
  bool inputIsConsole;
  bool echo;

  std::string line;
  std::size_t cursorIndex = 0;
  bool insertMode = false;
  std::string typeAhead;

  int columns = 0;
  int rows = 0;
  int startColumn = 1;
  std::vector<int> replyRows;
  // Cells from the first on that may still show bytes of an earlier version.
  std::size_t shownLength = 0;
};

std::string ReplyEditor::Edit() {
  Anchor();
  for (;;) {
    const bool keyWaiting = keyboard.KeyWaiting();
    FollowResize();
    // Redirected input goes into the line 16 characters at a time or when an
    // editing byte comes; typed keys whenever the operator pauses.
    if (inputIsConsole && !keyWaiting) EmptyTypeAhead();
    const std::optional<Key> key = NextKey(keyWaiting);
    if (!key) RaiseError(errors::kInputPastEndOfFile);
    FollowResize();
    const KeyAction action = ActionOf(*key);
    if (action.action == Action::kType) {
      if (typeAhead.size() == kTypeAheadSize) EmptyTypeAhead();
      typeAhead.push_back(static_cast<char>(action.byte));
      continue;
    }
    EmptyTypeAhead();
    if (action.insertOff) insertMode = false;
    if (Handle(*key)) return line;
  }
}

std::optional<Key> ReplyEditor::NextKey(bool keyWaiting) {
  if (keyWaiting) return keyboard.ReadKey();
  const bool showCursor = inputIsConsole && echo;
  if (showCursor) {
    PlaceCursor();
    screen.ShowCursor(insertMode ? CursorShape::kInsert : CursorShape::kNormal);
  }
  screen.Flush();
  std::optional<Key> key = keyboard.ReadKey();
  if (showCursor) screen.ShowCursor(CursorShape::kHidden);
  return key;
}

bool ReplyEditor::Handle(const Key& key) {
  const std::size_t length = line.size();
  switch (ActionOf(key).action) {
    case Action::kEnter:
      Finish();
      return true;
    case Action::kBackspace:
      if (cursorIndex > 0) {
        --cursorIndex;
        line.erase(cursorIndex, 1);
        Redraw(cursorIndex);
      } else if (length > 0) {
        line.erase(0, 1);
        Redraw(0);
      }
      break;
    case Action::kDelete:
      if (cursorIndex < length) {
        line.erase(cursorIndex, 1);
        Redraw(cursorIndex);
      }
      break;
    case Action::kEraseAll:
      line.clear();
      cursorIndex = 0;
      Redraw(0);
      break;
    case Action::kEraseToEnd:
      line.resize(cursorIndex);
      Redraw(cursorIndex);
      break;
    case Action::kHome:
      MoveCursor(0);
      break;
    case Action::kEnd:
      MoveCursor(length);
      break;
    case Action::kLeft:
      if (cursorIndex > 0) MoveCursor(cursorIndex - 1);
      break;
    case Action::kRight:
      if (cursorIndex < length) {
        MoveCursor(cursorIndex + 1);
      } else {
        TypeGroup(" ");
      }
      break;
    case Action::kWordLeft: {
      std::size_t index = cursorIndex;
      const auto isWord = [this](std::size_t at) {
        return IsAsciiLetterOrDigit(static_cast<std::uint8_t>(line[at]));
      };
      while (index > 0 && !isWord(index - 1)) --index;
      while (index > 0 && isWord(index - 1)) --index;
      MoveCursor(index);
      break;
    }
    case Action::kWordRight: {
      std::size_t index = cursorIndex;
      const auto isWord = [this](std::size_t at) {
        return IsAsciiLetterOrDigit(static_cast<std::uint8_t>(line[at]));
      };
      while (index < length && isWord(index)) ++index;
      while (index < length && !isWord(index)) ++index;
      MoveCursor(index);
      break;
    }
    case Action::kTab:
      TypeGroup(std::string(kTabWidth - cursorIndex % kTabWidth, ' '));
      break;
    case Action::kToggleInsert:
      insertMode = !insertMode;
      break;
    case Action::kToggleSoftKeys:
      screen.SetSoftKeyLine(!screen.SoftKeysShown());
      break;
    case Action::kBreak:
      MoveCursor(length);
      PlaceCursor();
      // The break text is written at the display's cursor: bring it here.
      if (echo) screen.ShowCursor(CursorShape::kHidden);
      BreakStop();
    case Action::kBeep:
      screen.Beep();
      break;
    case Action::kType:
    case Action::kNothing:
      break;
  }
  return false;
}

void ReplyEditor::TypeGroup(std::string_view bytes) {
  const std::size_t length = line.size();
  const std::size_t newLength =
      insertMode ? length + bytes.size() : std::max(length, cursorIndex + bytes.size());
  if (newLength > kLongestReply) {
    screen.Beep();
    return;
  }
  const std::size_t from = cursorIndex;
  if (insertMode) {
    line.insert(cursorIndex, bytes);
  } else {
    line.replace(cursorIndex, std::min(bytes.size(), length - cursorIndex), bytes);
  }
  cursorIndex += bytes.size();
  if (insertMode) {
    Redraw(from);
  } else {
    // Overwriting changes only the cells typed over.
    DrawCells(from, cursorIndex);
    shownLength = std::max(shownLength, line.size());
  }
}

void ReplyEditor::EmptyTypeAhead() {
  if (typeAhead.empty()) return;
  const std::string group = std::move(typeAhead);
  typeAhead.clear();
  TypeGroup(group);
}

void ReplyEditor::MoveCursor(std::size_t index) {
  assert(index <= line.size());
  cursorIndex = index;
}

void ReplyEditor::Finish() {
  // The reply drawn once more up to its end, from the cursor on (what lies
  // before the cursor is on the screen as it stands), then the print position
  // back on the cursor.
  DrawCells(cursorIndex, line.size());
  // The whole reply, as that drawing shows it, goes to the printer echo; the
  // editing echo before it does not.
  if (echo) screen.EchoToPrinter(line);
  PlaceCursor();
  if (echo) screen.ShowCursor(CursorShape::kHidden);
  if (!screen.OutputIsConsole()) {
    for (char byte : line) screen.PutChar(static_cast<std::uint8_t>(byte));
  }
}

void ReplyEditor::Anchor() {
  columns = screen.Columns();
  rows = screen.Rows();
  replyRows.clear();
  shownLength = 0;
  if (!echo) {
    replyRows.push_back(1);
    return;
  }
  // A prompt that ended in the last column: the reply starts on the next row.
  if (screen.PrintPosition().column > columns) {
    screen.PutGlyph(kBlank);
    screen.SetPrintPosition({screen.PrintPosition().row, 1});
  }
  startColumn = screen.PrintPosition().column;
  replyRows.push_back(screen.PrintPosition().row);
}

ReplyEditor::Place ReplyEditor::PlaceOf(std::size_t index) const {
  const std::size_t offset = static_cast<std::size_t>(startColumn - 1) + index;
  const auto width = static_cast<std::size_t>(columns);
  return {offset / width, static_cast<int>(offset % width) + 1};
}

ScreenPosition ReplyEditor::PositionOf(std::size_t index) const {
  const Place place = PlaceOf(index);
  assert(place.rowIndex < replyRows.size());
  // A row that scrolled out of the window (a reply longer than the window)
  // leaves the cursor at the window's top.
  return {std::max(replyRows[place.rowIndex], screen.WindowTop()), place.column};
}

void ReplyEditor::Redraw(std::size_t from) {
  const std::size_t to = std::max(line.size(), shownLength);
  DrawCells(from, to);
  shownLength = line.size();
}

void ReplyEditor::DrawCells(std::size_t from, std::size_t to) {
  if (!echo) return;
  for (std::size_t index = from; index < to; ++index) {
    const auto byte = index < line.size() ? static_cast<std::uint8_t>(line[index]) : kBlank;
    const Place place = PlaceOf(index);
    assert(place.rowIndex <= replyRows.size());
    if (place.rowIndex == replyRows.size()) {
      NewReplyRow(byte);
      continue;
    }
    const int row = replyRows[place.rowIndex];
    if (row < screen.WindowTop()) continue;
    const ScreenPosition at{row, place.column};
    if (screen.PrintPosition() != at) screen.SetPrintPosition(at);
    screen.PutGlyph(byte);
  }
}

void ReplyEditor::NewReplyRow(std::uint8_t firstByte) {
  // From the pending-wrap state after the last row, the glyph wraps as printed
  // text does, scrolling the window when the last row was its bottom.
  const int lastRow = replyRows.back();
  const ScreenPosition wrapFrom{std::max(lastRow, screen.WindowTop()), columns + 1};
  if (screen.PrintPosition() != wrapFrom) screen.SetPrintPosition(wrapFrom);
  screen.PutGlyph(firstByte);
  const int newRow = screen.PrintPosition().row;
  if (newRow <= wrapFrom.row) {
    for (int& row : replyRows) {
      if (row >= screen.WindowTop() && row <= screen.WindowBottom()) --row;
    }
  }
  replyRows.push_back(newRow);
}

void ReplyEditor::PlaceCursor() {
  if (!echo) return;
  if (PlaceOf(cursorIndex).rowIndex == replyRows.size()) DrawCells(cursorIndex, cursorIndex + 1);
  const ScreenPosition at = PositionOf(cursorIndex);
  if (screen.PrintPosition() != at) screen.SetPrintPosition(at);
}

void ReplyEditor::FollowResize() {
  if (!echo || (screen.Columns() == columns && screen.Rows() == rows)) return;
  // The reply is laid out again from the row it started on, as far as that
  // row is still on the screen, and drawn afresh.
  const bool onLastRow = replyRows.front() == rows;
  columns = screen.Columns();
  rows = screen.Rows();
  const int startRow =
      onLastRow ? rows : std::clamp(replyRows.front(), screen.WindowTop(), screen.WindowBottom());
  startColumn = std::min(startColumn, columns);
  replyRows.assign(1, startRow);
  shownLength = 0;
  Redraw(0);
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

std::vector<ReplyValue> LineInput::ReadReply(const ReplyRequest& request) {
  for (;;) {
    for (char byte : request.prompt) screen.PutChar(static_cast<std::uint8_t>(byte));
    if (!request.noQuestionMark) {
      screen.PutChar('?');
      screen.PutChar(' ');
    }
    const std::string line = EditReply();
    if (!request.stayOnLine) {
      screen.NewLine();
      // The line ending went to standard output; the screen's cursor still
      // has to leave the echoed reply.
      if (inputIsConsole && !outputIsConsole) screen.NewLineOnScreen();
    }
    try {
      if (std::optional<std::vector<ReplyValue>> values =
              SplitReplyLine(line, request.items, parseNumber)) {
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

std::string LineInput::ReadTextReply(const std::string& prompt) {
  std::vector<ReplyValue> values = ReadReply({prompt, true, false, {ItemType::kTextItem}});
  return std::get<std::string>(std::move(values.front()));
}

float LineInput::ReadNumberReply(const std::string& prompt) {
  return std::get<float>(ReadReply({prompt, true, false, {ItemType::kNumberItem}}).front());
}

}  // namespace kelvane
