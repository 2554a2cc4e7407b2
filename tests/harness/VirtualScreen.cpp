/*
 * Wraps a libvterm terminal so that tests can read what a program drew. Bytes given to Feed go
 * through the emulator, which calls back synchronously: cursor, property and bell changes land in
 * members, replies go through OnOutput, and cell contents stay in libvterm until CellAt fetches
 * them. Ask sends the emulator a question of its own and diverts the reply away from the program's
 * answers. ResizeRewrappingLines builds on these, reading the grid with CellAt, resizing, then
 * feeding a drawing back in. Rows and columns are 1-based outside and 0-based towards libvterm.
 */
#include "harness/VirtualScreen.h"

#include <vterm.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <stdexcept>

namespace kelvane::testing {

namespace {

// TmuxCapture.h promises the same two default colours, so a change here has to be made there too.
constexpr Rgb kDefaultForeground{0xD0, 0xD0, 0xD0};
constexpr Rgb kDefaultBackground{0x10, 0x10, 0x10};

VTermColor ToVTerm(Rgb colour) {
  VTermColor result;
  vterm_color_rgb(&result, colour.red, colour.green, colour.blue);
  return result;
}

// ANSI colour numbers count red as bit 0 and blue as bit 2, PC colour numbers
// the other way round.
int PcColourOfAnsiIndex(int index) {
  // Green (bit 1) and brightness (bit 3) stay, while bits 0 and 2 trade places. ANSI 3 (binary
  // 0011) becomes 2 | 4 = 6, and ANSI 12 (1100) becomes 8 | 1 = 9. The swap is its own inverse.
  return (index & 0x0A) | ((index & 1) << 2) | ((index & 4) >> 2);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, GridPosition position) {
  return out << "(row " << position.row << ", column " << position.column << ")";
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string result;
  for (char32_t c : text) {
    if (c < 0x80) {
      result += static_cast<char>(c);
    } else if (c < 0x800) {
      // U+00E9 takes this branch: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
      result += static_cast<char>(0xC0 | (c >> 6));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      result += static_cast<char>(0xE0 | (c >> 12));
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      result += static_cast<char>(0xF0 | (c >> 18));
      result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return result;
}

std::string ScreenCell::Utf8() const { return EncodeUtf8(text); }

// The functions libvterm calls with the pointer given at registration. They sit in a named struct
// so that VirtualScreen can befriend them and let them write its private members. Returning 1
// tells libvterm the event was handled.
struct VirtualScreenCallbacks {
  static VirtualScreen& Self(void* user) { return *static_cast<VirtualScreen*>(user); }

  static int MoveCursor(VTermPos position, VTermPos, int visible, void* user) {
    VirtualScreen& self = Self(user);
    self.cursor = {position.row + 1, position.col + 1};
    self.cursorVisible = visible != 0;
    return 1;
  }

  // The property decides which member of the value union holds the data: a boolean for the three
  // switches, a number for the shape. Properties not listed are accepted and ignored.
  static int SetTermProp(VTermProp property, VTermValue* value, void* user) {
    VirtualScreen& self = Self(user);
    switch (property) {
      case VTERM_PROP_CURSORVISIBLE:
        self.cursorVisible = value->boolean != 0;
        break;
      case VTERM_PROP_ALTSCREEN:
        self.alternateScreen = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORBLINK:
        self.cursorBlinking = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self.cursorShape = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE
                               ? CursorLook::kUnderline
                           : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorLook::kBar
                                                                              : CursorLook::kBlock;
        break;
      default:
        break;
    }
    return 1;
  }

  static int Bell(void* user) {
    ++Self(user).bells;
    return 1;
  }

  // Filled by position, in libvterm's order: damage, moverect, movecursor, settermprop, bell,
  // resize, sb_pushline, sb_popline. Damage needs no handler because CellAt reads cells on demand.
  // Without a push handler, lines scrolled off the top are not kept.
  static constexpr VTermScreenCallbacks kCallbacks = {
      nullptr, nullptr, MoveCursor, SetTermProp, Bell, nullptr, nullptr, nullptr,
  };
};

VirtualScreen::VirtualScreen(int columnCount, int rowCount) : columns(columnCount), rows(rowCount) {
  // Checked before vterm_new: a constructor that throws gets no destructor call, so a terminal
  // made earlier would leak.
  if (columns < 1 || rows < 1) throw std::invalid_argument("an emulated screen needs a cell");
  // libvterm takes rows before columns, the reverse of this class's own parameters. The same holds
  // in Resize.
  terminal = vterm_new(rows, columns);
  vterm_set_utf8(terminal, 1);
  vterm_output_set_callback(terminal, OnOutput, this);
  VTermState* state = vterm_obtain_state(terminal);
  VTermColor foreground = ToVTerm(kDefaultForeground);
  VTermColor background = ToVTerm(kDefaultBackground);
  vterm_state_set_default_colors(state, &foreground, &background);
  for (int index = 0; index < 16; ++index) {
    // Slot 1 (ANSI red) maps to PC colour 4 and slot 4 (blue) to PC colour 1.
    VTermColor colour = ToVTerm(PcColorRgb(PcColourOfAnsiIndex(index)));
    vterm_state_set_palette_color(state, index, &colour);
  }
  screen = vterm_obtain_screen(terminal);
  // Registered ahead of the reset below, which reports the starting cursor properties through
  // these callbacks.
  vterm_screen_set_callbacks(screen, &VirtualScreenCallbacks::kCallbacks, this);
  // As a real terminal has it, for programs that leave it on.
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
}

VirtualScreen::~VirtualScreen() { vterm_free(terminal); }

// Runs inside vterm_input_write, so the asking flag still tells whose question is being answered.
// Replies are appended because one may arrive in several pieces.
void VirtualScreen::OnOutput(const char* bytes, std::size_t length, void* user) {
  VirtualScreen& self = *static_cast<VirtualScreen*>(user);
  (self.asking ? self.askedAnswer : self.answers).append(bytes, length);
}

void VirtualScreen::Feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(terminal, bytes.data(), bytes.size());
}

std::string VirtualScreen::TakeAnswers() {
  std::string taken;
  taken.swap(answers);
  return taken;
}

// Leaves continuesLine alone; the next ResizeRewrappingLines fits it to the row count of that
// moment.
void VirtualScreen::Resize(int columnCount, int rowCount) {
  if (columnCount < 1 || rowCount < 1)
    throw std::invalid_argument("an emulated screen needs a cell");
  columns = columnCount;
  rows = rowCount;
  vterm_set_size(terminal, rows, columns);
}

namespace {

// The SGR that draws a cell as it is shown, colours in 24 bits.
std::string CellPen(const ScreenCell& cell) {
  // Starts from a full reset, so no attribute leaks in from the cell drawn before. Default colours
  // are left out and therefore stay default when read back. A bold cell in 0000AA on the default
  // background gives "0;38;2;0;0;170;1".
  std::string pen = "\x1b[0";
  const auto rgb = [&pen](int kind, Rgb colour) {
    pen += ";" + std::to_string(kind) + ";2;" + std::to_string(colour.red) + ";" +
           std::to_string(colour.green) + ";" + std::to_string(colour.blue);
  };
  if (!cell.defaultForeground) rgb(38, cell.foreground);
  if (!cell.defaultBackground) rgb(48, cell.background);
  if (cell.bold) pen += ";1";
  if (cell.underline) pen += ";4";
  if (cell.blink) pen += ";5";
  if (cell.reverse) pen += ";7";
  return pen + "m";
}

// True for erased cells as well, since CellAt gives them a blank as text. The right half of a wide
// character has empty text and is not blank.
bool IsBlank(const ScreenCell& cell) { return cell.text == U" "; }

// A blank that VTE takes for no text at a line's end: one in the default
// background.
bool IsPlainBlank(const ScreenCell& cell) { return IsBlank(cell) && cell.defaultBackground; }

}  // namespace

// Joins the rows into lines, trims them, cuts them at the new width, fits the result to the new
// height, then resizes the emulator and redraws everything. Through all steps cursorRow is a
// 0-based index into newRows and cursorColumn is 1-based.
void VirtualScreen::ResizeRewrappingLines(int columnCount, int rowCount, Rewrap rewrap) {
  if (columnCount < 1 || rowCount < 1)
    throw std::invalid_argument("an emulated screen needs a cell");
  // Empty before the first call, and out of step after a plain Resize to another height; rows
  // without an entry start a line of their own.
  continuesLine.resize(static_cast<std::size_t>(rows), false);
  // The lines as they stand, their ends' blanks dropped, and where the cursor
  // is in its line.
  std::vector<std::vector<ScreenCell>> lines;
  std::size_t cursorLine = 0;
  std::size_t cursorOffset = 0;
  std::size_t cursorRowStart = 0;
  for (int row = 1; row <= rows; ++row) {
    // The first row opens a line even when flagged as a continuation, which happens once the start
    // of its line has gone off the top.
    if (lines.empty() || !continuesLine[static_cast<std::size_t>(row - 1)]) lines.emplace_back();
    std::vector<ScreenCell>& line = lines.back();
    if (row == cursor.row) {
      // With 80 columns and the cursor in column 5 of a line's second row, cursorRowStart is 80
      // and cursorOffset 84. Trimming may later leave the offset beyond the line's end.
      cursorLine = lines.size() - 1;
      cursorRowStart = line.size();
      cursorOffset = line.size() + static_cast<std::size_t>(cursor.column - 1);
    }
    for (int column = 1; column <= columns; ++column) line.push_back(CellAt(row, column));
  }
  const auto noText = rewrap == Rewrap::kVte ? IsPlainBlank : IsBlank;
  for (std::vector<ScreenCell>& line : lines) {
    while (!line.empty() && noText(line.back())) line.pop_back();
  }
  // The lines cut into rows of the new width.
  const auto width = static_cast<std::size_t>(columnCount);
  std::vector<std::vector<ScreenCell>> newRows;
  std::vector<bool> newContinues;
  std::size_t cursorRow = 0;
  int cursorColumn = 1;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::vector<ScreenCell>& line = lines[index];
    // Rounded up, and at least one so that an empty line keeps its row: 100 cells at width 40 make
    // 3 parts, 0 cells make 1.
    const std::size_t parts = std::max<std::size_t>(1, (line.size() + width - 1) / width);
    if (index == cursorLine) {
      // Beyond its line's end the cursor keeps its column, on the line's first
      // row (Konsole), or stays after the line (VTE).
      const bool inLine = cursorOffset < line.size() || rewrap == Rewrap::kVte;
      // Offset 84 at width 40 lands on the line's third row (84 / 40 = 2), column 84 % 40 + 1 = 5.
      cursorRow = newRows.size() + (inLine ? cursorOffset / width : 0);
      cursorColumn =
          inLine ? static_cast<int>(cursorOffset % width) + 1
                 : std::min(static_cast<int>(cursorOffset - cursorRowStart) + 1, columnCount);
    }
    for (std::size_t part = 0; part < parts; ++part) {
      // Clamped for the empty line, whose single part becomes an empty row.
      const std::size_t from = std::min(part * width, line.size());
      const std::size_t to = std::min(from + width, line.size());
      newRows.emplace_back(line.begin() + static_cast<std::ptrdiff_t>(from),
                           line.begin() + static_cast<std::ptrdiff_t>(to));
      newContinues.push_back(part > 0);
    }
  }
  const auto height = static_cast<std::size_t>(rowCount);
  if (rewrap == Rewrap::kVte) {
    // The cursor's row stays: the rows above it go up, those beyond the
    // screen's end are cut off.
    const std::size_t oldRow = static_cast<std::size_t>(cursor.row - 1);
    // If the cursor was in 0-based row 9 and its cell is now in row 12, above is 9 and the first 3
    // rows go. If its cell is now in row 5, nothing goes and the cursor moves up, as no rows are
    // added on top. A lower screen caps the value at its last row.
    const std::size_t above = std::min(cursorRow, std::min(oldRow, height - 1));
    const std::size_t first = cursorRow - above;
    newRows.erase(newRows.begin(), newRows.begin() + static_cast<std::ptrdiff_t>(first));
    newContinues.erase(newContinues.begin(),
                       newContinues.begin() + static_cast<std::ptrdiff_t>(first));
    cursorRow = above;
    if (newRows.size() > height) {
      newRows.resize(height);
      newContinues.resize(height);
    }
  }
  // Rows beyond the screen: blank ones below the cursor go first, then the top.
  while (newRows.size() > height && newRows.size() - 1 > cursorRow && newRows.back().empty()) {
    // A row is empty here only when its whole line was blank, so no text is lost.
    newRows.pop_back();
    newContinues.pop_back();
  }
  // Each row taken from the top moves the cursor's index up by one, keeping it on the same cell.
  // After the VTE branch the rows already fit and neither loop runs.
  while (newRows.size() > height) {
    newRows.erase(newRows.begin());
    newContinues.erase(newContinues.begin());
    --cursorRow;
  }
  newContinues.resize(height, false);
  // Comes before the drawing so that its positions address the new grid. Whatever libvterm made of
  // the old contents is cleared by the drawing's 2J, sent after the pen reset so that the cleared
  // cells get default colours.
  Resize(columnCount, rowCount);
  // Drawn anew, with the program's own pen and saved cursor kept (DECSC).
  std::string drawing =
      "\x1b"
      "7\x1b[0m\x1b[2J";
  for (std::size_t row = 0; row < newRows.size(); ++row) {
    for (std::size_t column = 0; column < newRows[row].size(); ++column) {
      // Every cell is addressed by itself, so the drawing doesn't depend on automatic wrapping.
      // Cells past a row's end are never written and stay erased, while blanks inside a line come
      // back as written ones.
      drawing += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
      drawing += CellPen(newRows[row][column]) + newRows[row][column].Utf8();
    }
  }
  // The cursor move has to follow the restore, which brings back the old position along with the
  // pen. The literal is split because "\x1b8" would be read as one hexadecimal escape.
  drawing +=
      "\x1b"
      "8\x1b[" +
      std::to_string(cursorRow + 1) + ";" + std::to_string(cursorColumn) + "H";
  Feed(drawing);
  // Also drops answers to earlier feeds, so a caller who wants those takes them before resizing.
  TakeAnswers();
  continuesLine = newContinues;
}

ScreenCell VirtualScreen::CellAt(int row, int column) const {
  assert(row >= 1 && row <= rows && column >= 1 && column <= columns);
  VTermScreenCell raw;
  vterm_screen_get_cell(screen, {row - 1, column - 1}, &raw);
  ScreenCell cell;
  cell.erased = raw.chars[0] == 0;
  // libvterm marks the right half of a wide character with -1.
  if (raw.chars[0] == static_cast<std::uint32_t>(-1)) {
    cell.text.clear();
  } else if (raw.chars[0] != 0) {
    cell.text.clear();
    // The base character comes first, then its combining marks; a zero ends the list unless the
    // cell is full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) {
      cell.text += static_cast<char32_t>(raw.chars[i]);
    }
  }
  // Read before the conversion below, which turns the colours into plain RGB and drops the default
  // marks.
  cell.defaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&raw.fg);
  cell.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&raw.bg);
  vterm_screen_convert_color_to_rgb(screen, &raw.fg);
  vterm_screen_convert_color_to_rgb(screen, &raw.bg);
  // Colours as set, not swapped for reverse video; a caller has to look at the reverse flag.
  cell.foreground = {raw.fg.rgb.red, raw.fg.rgb.green, raw.fg.rgb.blue};
  cell.background = {raw.bg.rgb.red, raw.bg.rgb.green, raw.bg.rgb.blue};
  cell.blink = raw.attrs.blink != 0;
  cell.bold = raw.attrs.bold != 0;
  cell.underline = raw.attrs.underline != 0;
  cell.reverse = raw.attrs.reverse != 0;
  return cell;
}

std::string VirtualScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns; ++column) text += CellAt(row, column).Utf8();
  return text;
}

std::string VirtualScreen::Text() const {
  std::string text;
  for (int row = 1; row <= rows; ++row) text += RowText(row) + '\n';
  return text;
}

// The reply is complete when vterm_input_write returns, so there is nothing to wait for.
std::string VirtualScreen::Ask(std::string_view question) {
  asking = true;
  askedAnswer.clear();
  vterm_input_write(terminal, question.data(), question.size());
  asking = false;
  return askedAnswer;
}

std::optional<bool> VirtualScreen::DecPrivateMode(int mode) {
  std::string answer = Ask("\x1b[?" + std::to_string(mode) + "$p");
  int answeredMode = 0;
  int state = 0;
  // A set mode 25 answers "?25;1$y". States 1 and 3 mean set and permanently set, 2 and 4 reset
  // and permanently reset; 0, an unknown mode, ends as nullopt.
  if (std::sscanf(answer.c_str(), "\x1b[?%d;%d$y", &answeredMode, &state) != 2 ||
      answeredMode != mode) {
    return std::nullopt;
  }
  if (state == 1 || state == 3) return true;
  if (state == 2 || state == 4) return false;
  return std::nullopt;
}

std::optional<std::pair<int, int>> VirtualScreen::ScrollRegion() {
  std::string answer = Ask("\x1bP$qr\x1b\\");
  int top = 0;
  int bottom = 0;
  // A valid reply carries 1 before "$r", as in "1$r1;25r". A refusal carries 0, matches nothing
  // and gives nullopt.
  if (std::sscanf(answer.c_str(), "\x1bP1$r%d;%dr", &top, &bottom) != 2) return std::nullopt;
  return std::pair{top, bottom};
}

}  // namespace kelvane::testing
