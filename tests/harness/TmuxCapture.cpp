/*
 * Turns the captured text of a tmux pane into a grid of cells. ParseTmuxCapture walks the bytes
 * once: SGR sequences go through ApplySgr and change a Pen, and each character becomes a cell that
 * copies the pen's look at that point. The pen lives for the whole capture, so a colour set on one
 * row still holds on the next. The grid always comes out as rows by columns, whatever the length
 * of the input.
 */
#include "harness/TmuxCapture.h"

#include <charconv>
#include <string>

namespace kelvane::testing {

namespace {

constexpr Rgb kDefaultForeground{0xD0, 0xD0, 0xD0};
constexpr Rgb kDefaultBackground{0x10, 0x10, 0x10};

// ANSI colour numbers count red as bit 0 and blue as bit 2, PC colour numbers
// the other way round.
Rgb AnsiColour(int index) {
  // Bits 1 and 3 (green and bright) stay while bits 0 and 2 change places: ANSI red 1 becomes 4,
  // and ANSI yellow 3 becomes 6.
  return PcColorRgb((index & 0x0A) | ((index & 1) << 2) | ((index & 4) >> 2));
}

// The xterm 256-colour cube and grey ramp, for `38;5;n` beyond the first 16.
Rgb IndexedColour(int index) {
  if (index < 16) return AnsiColour(index);
  if (index >= 232) {
    // The ramp runs from 8 at index 232 to 238 at index 255.
    const auto level = static_cast<std::uint8_t>(8 + (index - 232) * 10);
    return {level, level, level};
  }
  const int cube = index - 16;
  auto level = [](int step) { return static_cast<std::uint8_t>(step == 0 ? 0 : 55 + step * 40); };
  // Index 208 is cube 192, whose steps are 5, 2 and 0, giving the levels 255, 135 and 0.
  return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

// The look that the next character will get. The setters clear the default flag along with setting
// the colour, so the two must change together.
struct Pen {
  ScreenCell look;

  Pen() { Reset(); }
  void Reset() {
    look = ScreenCell{};
    look.foreground = kDefaultForeground;
    look.background = kDefaultBackground;
    look.defaultForeground = true;
    look.defaultBackground = true;
  }
  void SetForeground(Rgb colour) {
    look.foreground = colour;
    look.defaultForeground = false;
  }
  void SetBackground(Rgb colour) {
    look.background = colour;
    look.defaultBackground = false;
  }
};

std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = std::min(text.find_first_of(";:", from), text.size());
    // from_chars leaves the number alone when a field has no digits, so it must start at 0. Empty
    // text therefore gives one 0, which makes a bare Esc [ m a reset.
    int number = 0;
    std::from_chars(text.data() + from, text.data() + end, number);
    numbers.push_back(number);
    if (end == text.size()) return numbers;
    from = end + 1;
  }
}

void ApplySgr(Pen& pen, std::string_view parameterText) {
  const std::vector<int> parameters = Parameters(parameterText);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int p = parameters[i];
    // The numbers after 38 or 48 are consumed with it. Read on their own, the 5 and 1 of 38;5;1
    // would switch on blink and bold.
    const bool extended = p == 38 || p == 48;
    if (extended && i + 1 < parameters.size()) {
      Rgb colour;
      if (parameters[i + 1] == 5 && i + 2 < parameters.size()) {
        colour = IndexedColour(parameters[i + 2]);
        i += 2;
      } else if (parameters[i + 1] == 2 && i + 4 < parameters.size()) {
        colour = {static_cast<std::uint8_t>(parameters[i + 2]),
                  static_cast<std::uint8_t>(parameters[i + 3]),
                  static_cast<std::uint8_t>(parameters[i + 4])};
        i += 4;
      } else {
        continue;
      }
      if (p == 38) {
        pen.SetForeground(colour);
      } else {
        pen.SetBackground(colour);
      }
    } else if (p == 0) {
      pen.Reset();
    } else if (p == 1) {
      pen.look.bold = true;
    } else if (p == 22) {
      pen.look.bold = false;
    } else if (p == 4) {
      pen.look.underline = true;
    } else if (p == 24) {
      pen.look.underline = false;
    } else if (p == 5) {
      pen.look.blink = true;
    } else if (p == 25) {
      pen.look.blink = false;
    } else if (p == 7) {
      pen.look.reverse = true;
    } else if (p == 27) {
      pen.look.reverse = false;
    } else if (p >= 30 && p <= 37) {
      pen.SetForeground(AnsiColour(p - 30));
    } else if (p >= 90 && p <= 97) {
      // Adding 8 sets the bright bit, which AnsiColour keeps: 91 becomes index 9 and then PC
      // colour 12.
      pen.SetForeground(AnsiColour(p - 90 + 8));
    } else if (p == 39) {
      // Set directly, because SetForeground would clear the default flag.
      pen.look.foreground = kDefaultForeground;
      pen.look.defaultForeground = true;
    } else if (p >= 40 && p <= 47) {
      pen.SetBackground(AnsiColour(p - 40));
    } else if (p >= 100 && p <= 107) {
      pen.SetBackground(AnsiColour(p - 100 + 8));
    } else if (p == 49) {
      pen.look.background = kDefaultBackground;
      pen.look.defaultBackground = true;
    }
  }
}

// One UTF-8 character from `text` at `at`, which moves past it.
char32_t DecodeCharacter(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // The mask drops the length bits of the lead byte. For E2 94 80, two bytes follow, the mask is
  // 0x0F, and the result is U+2500.
  char32_t character = more == 0 ? lead : lead & (0x3F >> more);
  while (more-- > 0 && at < text.size()) {
    character = (character << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return character;
}

}  // namespace

std::vector<std::vector<ScreenCell>> ParseTmuxCapture(std::string_view capture, int columns,
                                                      int rows) {
  Pen pen;
  // Never changed after this, so padding has the default colours even when the pen holds others at
  // the end of a row.
  Pen blank;
  std::vector<std::vector<ScreenCell>> grid;
  std::vector<ScreenCell> row;
  std::size_t at = 0;
  while (at < capture.size() && static_cast<int>(grid.size()) < rows) {
    const char byte = capture[at];
    if (byte == '\n') {
      row.resize(static_cast<std::size_t>(columns), blank.look);
      grid.push_back(std::move(row));
      row.clear();
      ++at;
    } else if (byte == '\x1b' && capture.substr(at, 2) == "\x1b[") {
      const std::size_t end = capture.find_first_of(
          "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
          "abcdefghijklmnopqrstuvwxyz",
          at + 2);
      // A sequence cut off by the end of the capture ends the parse; the cells gathered so far are
      // still kept below.
      if (end == std::string_view::npos) break;
      if (capture[end] == 'm') ApplySgr(pen, capture.substr(at + 2, end - at - 2));
      at = end + 1;
    } else {
      ScreenCell cell = pen.look;
      cell.text = std::u32string(1, DecodeCharacter(capture, at));
      // Characters beyond the width are decoded, so that the position moves on, and then dropped.
      if (static_cast<int>(row.size()) < columns) row.push_back(cell);
    }
  }
  // The last line may come without a newline.
  if (!row.empty()) {
    row.resize(static_cast<std::size_t>(columns), blank.look);
    grid.push_back(std::move(row));
  }
  grid.resize(static_cast<std::size_t>(rows),
              std::vector<ScreenCell>(static_cast<std::size_t>(columns), blank.look));
  return grid;
}

}  // namespace kelvane::testing
