// How many bytes the screen sends to a real terminal for typical screens,
// each beside a lower bound. The real TextScreen draws on a PosixTerminal in a
// pseudo-terminal; the bytes are read back from the pty's other side.
//
// The lower bound of a screen is what any encoding must send:
//   - each glyph: 1 byte when it is ASCII, else the length of its UTF-8 text;
//   - each unavoidable colour change (the attribute of the next cell differs
//     from the one before): an SGR naming only the colours that changed, but
//     for a dark 16-colour foreground after a bright one, which resets the pen
//     and names both colours (SGR 22 is not to be relied on), ESC [ params m;
//   - each clear: an SGR naming both colours, which a terminal may have lost;
//   - each unavoidable cursor move (the next cell is not where the terminal's
//     cursor stands): 1 byte, the least any move costs (CR, LF or BS);
//   - what the operation itself needs: ESC [ 2 J (4 bytes) to erase the
//     screen, one LF to scroll from the window's last row.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "PtyScreen.h"
#include "console/posix/terminal/PosixTerminal.h"
#include "console/screen/OutputStream.h"
#include "console/screen/TextScreen.h"
#include "console/text/Cp437.h"

namespace kelvane {
namespace {

using bench::PtyScreen;

// One colour piece of a screen, for its lower bound.
struct Piece {
  std::string_view text;
  int foreground;  // the colour the piece is printed in
  bool newLine;    // a line ending follows
};

struct Figure {
  std::size_t bytes;
  std::size_t bound;
};

std::string SgrColor(int color, bool trueColor) {
  static constexpr std::array<std::array<int, 3>, 16> kRgb = {{{0, 0, 0},
                                                               {0, 0, 170},
                                                               {0, 170, 0},
                                                               {0, 170, 170},
                                                               {170, 0, 0},
                                                               {170, 0, 170},
                                                               {170, 85, 0},
                                                               {170, 170, 170},
                                                               {85, 85, 85},
                                                               {85, 85, 255},
                                                               {85, 255, 85},
                                                               {85, 255, 255},
                                                               {255, 85, 85},
                                                               {255, 85, 255},
                                                               {255, 255, 85},
                                                               {255, 255, 255}}};
  if (trueColor) {
    const auto& rgb = kRgb[static_cast<std::size_t>(color)];
    return "38;2;" + std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" +
           std::to_string(rgb[2]);
  }
  const int rgbOrder = ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2);
  return std::to_string(((color & 8) != 0 ? 90 : 30) + rgbOrder);
}

std::string SgrBackground(int color, bool trueColor) {
  if (trueColor) return "48;2;0;0;" + std::to_string(color == 1 ? 170 : 0);
  return std::to_string(40 + (color == 1 ? 4 : 0));
}

// A change of the foreground alone, on the board's blue (1): in the 16-colour
// form a dark colour after a bright one resets the pen's intensity as the
// Linux console needs, and with it the background.
std::string SgrForegroundChange(int color, int before, bool trueColor) {
  const bool boldToEnd = !trueColor && (color & 8) == 0 && (before & 8) != 0;
  return (boldToEnd ? "0;" : "") + SgrColor(color, trueColor) +
         (boldToEnd ? ";" + SgrBackground(1, trueColor) : "");
}

// The bound of printing pieces from column 1 of a row, starting with the
// terminal's pen in `foreground` and its cursor elsewhere. Only foregrounds
// change here.
std::size_t PiecesBound(const std::vector<Piece>& pieces, int foreground, bool trueColor) {
  std::size_t bound = 1;  // the move to where the first piece starts
  for (const Piece& piece : pieces) {
    if (!piece.text.empty() && piece.foreground != foreground) {
      bound += 3 + SgrForegroundChange(piece.foreground, foreground, trueColor).size();
      foreground = piece.foreground;
    }
    for (const char c : piece.text) bound += Cp437ToUtf8(static_cast<std::uint8_t>(c)).size();
    if (piece.newLine) ++bound;  // the move to the next row's start
  }
  return bound - (pieces.back().newLine ? 1 : 0);  // nothing is drawn after the last line
}

class Bench {
 public:
  explicit Bench(bool trueColor) : pty(PosixTerminal::Options{trueColor, GlyphSet::kUtf8}) {
    pty.Screen().SetSoftKeyLine(false);
  }

  // The bytes that drawing sends, up to and including the flush that ends it.
  std::size_t Measure(const std::function<void(TextScreen&)>& draw) {
    draw(pty.Screen());
    return pty.TakeSentBytes().size();
  }

 private:
  PtyScreen pty;
};

void PrintPieces(TextScreen& screen, const std::vector<Piece>& pieces) {
  for (const Piece& piece : pieces) {
    screen.SetColors(static_cast<std::int16_t>(piece.foreground), std::nullopt, std::nullopt);
    if (piece.newLine) {
      screen.PrintLine(piece.text);
    } else {
      screen.PrintText(piece.text);
    }
  }
}

const std::vector<Piece> kHelpList = {
    {"This version's commands are:", 11, true},
    {"B-Load the BBS up", 11, true},
    {"E-External programs", 11, true},
    {"Q-Quit to DOS", 11, true},
    {"C-Color configuration", 11, true},
    {"S-Shell", 11, true},
    {"T-Text editor", 11, true},
};

std::vector<Piece> ColorEditorScreen() {
  const std::string_view block = "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB";
  const int prompt = 14, input = 15, text = 11, border = 0, background = 1;
  std::vector<Piece> pieces = {
      {"Prompt Color:", 15, false}, {block, prompt, true},      {"Input Color:", 15, false},
      {block, input, true},         {"Text Color:", 15, false}, {block, text, true},
      {"Border Color:", 15, false}, {block, border, true},      {"Back Ground Color:", 15, false},
      {block, background, true},
  };
  const std::array<std::array<std::string_view, 3>, 7> menu = {{
      {"(", "P", ")rompt color change"},
      {"(", "I", ")nput color change"},
      {"(", "T", ")ext color change"},
      {"(", "B", ")order color change"},
      {"B(", "A", ")ck color change"},
      {"(", "Q", ")uit without saving"},
      {"(", "S", ")ave and quit"},
  }};
  for (const auto& [opening, letter, rest] : menu) {
    pieces.push_back({opening, text, false});
    pieces.push_back({letter, 4, false});
    pieces.push_back({rest, text, true});
  }
  return pieces;
}

void Row(std::string_view name, const Figure& sixteen, const Figure& trueColor) {
  auto ratio = [](const Figure& figure) {
    return static_cast<double>(figure.bytes) / static_cast<double>(figure.bound);
  };
  std::printf("%-34s %6zu %6zu %6.2f   %6zu %6zu %6.2f\n", std::string(name).c_str(), sixteen.bytes,
              sixteen.bound, ratio(sixteen), trueColor.bytes, trueColor.bound, ratio(trueColor));
}

struct Figures {
  Figure clear;
  Figure helpList;
  Figure scrollLine;
  Figure colorEditor;
  Figure colorEditorWithClear;
};

Figures Run(bool trueColor) {
  Bench bench(trueColor);
  Figures figures{};
  // The main screen's colours: prompt 14, text 11 on blue. Setting up and
  // drawing something first leaves the terminal's cursor elsewhere.
  bench.Measure([](TextScreen& screen) {
    screen.SetColors(7, 0, 0);
    screen.ClearScreen();
    screen.PrintLine("set-up");
  });
  const std::string blue = SgrBackground(1, trueColor);
  // A clear in new colours: the erase and one SGR for the changed foreground
  // and background.
  figures.clear.bytes = bench.Measure([](TextScreen& screen) {
    screen.SetColors(11, 1, 0);
    screen.ClearScreen();
  });
  figures.clear.bound =
      4 + std::string_view("\x1b[;m").size() + SgrColor(11, trueColor).size() + blue.size();

  figures.helpList.bytes =
      bench.Measure([](TextScreen& screen) { PrintPieces(screen, kHelpList); });
  figures.helpList.bound = PiecesBound(kHelpList, 11, trueColor);

  // Fill the window and scroll it, then measure one more printed line at the
  // window's last row and the scroll after it. (The first scroll after the
  // terminal was taken sets the scrolling region, which homes the cursor:
  // 7 bytes more, once.)
  bench.Measure([](TextScreen& screen) {
    for (int row = 8; row <= 25; ++row) screen.PrintLine("filler");
  });
  const std::vector<Piece> scrolled = {{"One more line of text", 11, true}};
  figures.scrollLine.bytes =
      bench.Measure([&](TextScreen& screen) { PrintPieces(screen, scrolled); });
  // + the LF that scrolls and the erase of the row it brings in (EL 2)
  figures.scrollLine.bound = PiecesBound(scrolled, 11, trueColor) + 1 + 4;

  const std::vector<Piece> editor = ColorEditorScreen();
  bench.Measure([](TextScreen& screen) { screen.ClearScreen(); });
  figures.colorEditor.bytes =
      bench.Measure([&](TextScreen& screen) { PrintPieces(screen, editor); });
  figures.colorEditor.bound = PiecesBound(editor, 11, trueColor);

  figures.colorEditorWithClear.bytes = bench.Measure([&](TextScreen& screen) {
    screen.SetColors(11, std::nullopt, std::nullopt);
    screen.ClearScreen();
    PrintPieces(screen, editor);
  });
  // The editor's screen leaves the pen in colour 11; the clear names it and the
  // background all the same.
  figures.colorEditorWithClear.bound = 4 + std::string_view("\x1b[;m").size() +
                                       SgrColor(11, trueColor).size() + blue.size() +
                                       PiecesBound(editor, 11, trueColor);
  return figures;
}

}  // namespace
}  // namespace kelvane

int main() {
  using kelvane::Row;
  const kelvane::Figures sixteen = kelvane::Run(false);
  const kelvane::Figures trueColor = kelvane::Run(true);
  std::printf("Bytes sent to the terminal (80x25, UTF-8), beside a lower bound\n");
  std::printf("%-34s %6s %6s %6s   %6s %6s %6s\n", "", "16-col", "bound", "ratio", "24-bit",
              "bound", "ratio");
  Row("clear in new colours", sixteen.clear, trueColor.clear);
  Row("help list, seven lines", sixteen.helpList, trueColor.helpList);
  Row("one line printed and scrolled", sixteen.scrollLine, trueColor.scrollLine);
  Row("colour editor, 12 lines", sixteen.colorEditor, trueColor.colorEditor);
  Row("colour editor with its clear", sixteen.colorEditorWithClear, trueColor.colorEditorWithClear);
  return 0;
}
