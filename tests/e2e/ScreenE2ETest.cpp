// The real screen stack (TextScreen on PosixTerminal) in a pseudo-terminal: what
// the emulated terminal shows must be, cell by cell, what the screen model holds.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/text/Cp437.h"
#include "harness/Cp437Glyphs.h"
#include "harness/PtyProgram.h"
#include "harness/ScreenModel.h"
#include "harness/TerminalKeys.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

enum class Glyphs { kUnicode, kAscii };

// Pads to two digits, so 7 gives 07. Escaped depends on this: for a byte the result has exactly
// the two digits that follow \x.
std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Rows of the emulated screen that are compared with the model.
struct RowRange {
  // Rows count from 1 and both ends are included. The default end lies past the sizes used here,
  // and Mismatches cuts it to the rows that exist.
  int first = 1;
  int last = 255;
};

// Every cell of the model in a range of rows, on the emulated screen as far as
// the screen reaches; the mismatches, at most a few of them.
std::vector<std::string> Mismatches(const VirtualScreen& screen, const Model& model, Glyphs glyphs,
                                    RowRange range) {
  std::vector<std::string> found;
  // The model and the emulated screen can differ in size, for instance around a resize, so the
  // comparison covers the part they share and reads no cell outside either.
  const int rows = std::min({model.rows, screen.Rows(), range.last});
  const int columns = std::min(model.columns, screen.Columns());
  // Both loops test the limit, so the search ends in the middle of a row once eight mismatches are
  // found and a wholly wrong screen still gives a readable message.
  for (int row = range.first; row <= rows && found.size() < 8; ++row) {
    for (int column = 1; column <= columns && found.size() < 8; ++column) {
      // Cells the model does not know may hold what the terminal showed earlier, so nothing can be
      // expected of them.
      if (!model.Known(row, column)) continue;
      const std::uint8_t glyph = model.Glyph(row, column);
      const AttributeLook look = LookOfAttribute(model.Attribute(row, column));
      const char32_t expected = glyphs == Glyphs::kUnicode
                                    ? Cp437Glyph(glyph)
                                    : static_cast<char32_t>(Cp437ToAscii(glyph));
      const ScreenCell cell = screen.CellAt(row, column);
      std::ostringstream problem;
      if (cell.Character() != expected) {
        problem << " shows U+" << std::hex << static_cast<unsigned>(cell.Character()) << " for U+"
                << static_cast<unsigned>(expected) << std::dec;
      }
      // A cell left in the terminal's default colour counts as wrong even if its value happens to
      // match: the board's colours have to be set explicitly, or they would change with the user's
      // terminal settings.
      if (cell.foreground != look.foreground || cell.defaultForeground) {
        problem << " foreground " << cell.foreground << " for " << look.foreground;
      }
      if (cell.background != look.background || cell.defaultBackground) {
        problem << " background " << cell.background << " for " << look.background;
      }
      if (cell.blink != look.blink) problem << (look.blink ? " not blinking" : " blinking");
      // No attribute is expected to use these, so a bright colour has to arrive as a colour and
      // not as bold, which terminals draw in different ways.
      if (cell.bold || cell.reverse || cell.underline) problem << " bold, reverse or underlined";
      if (!problem.str().empty()) {
        found.push_back("(" + std::to_string(row) + "," + std::to_string(column) + ") glyph " +
                        Hex(glyph) + " attribute " + Hex(model.Attribute(row, column)) +
                        problem.str());
      }
    }
  }
  return found;
}

// Text for the driver's print and line operations: every byte outside
// printable ASCII, and the backslash, as \xNN.
std::string Escaped(std::string_view bytes) {
  std::string text;
  // Taken as unsigned: where char is signed, the byte 0xFF would reach Hex as -1 and come out as a
  // row of Fs instead of FF.
  for (unsigned char byte : bytes) {
    // A backslash becomes \x5C, so that one in the text cannot be taken for the start of an
    // escape. A tab between a and b gives a\x09b.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      text += "\\x" + Hex(byte);
    }
  }
  return text;
}

// Runs the screen driver with a script in a pseudo-terminal and compares the emulated screen with
// the model the driver dumps. Driver builds the options, ShowsModel waits for a dump and keeps it
// in lastModel, and the end checks judge the terminal against that last model, so the final dump
// of a script must describe the screen at its end. Dumps are files in one directory shared by a
// whole test: a test that runs several programs has to remove a dump before the next one writes
// the same name, or the old model would be read.
class ScreenE2E : public ::testing::Test {
 protected:
  std::string DumpPath(std::string_view name) const { return (directory.Path() / name).string(); }

  // Each script entry becomes one argument of the driver, spaces included. The working directory
  // is the one DumpPath looks in, so a dump named without a path is found there.
  PtyOptions Driver(std::vector<std::string> script, TerminalSize size = {80, 25}) const {
    PtyOptions options;
    options.arguments = {std::string(KELVANE_DRIVER_DIR) + "/screen_driver"};
    options.arguments.insert(options.arguments.end(), script.begin(), script.end());
    options.workingDirectory = directory.Path();
    options.size = size;
    return options;
  }

  // Waits for a dump of the model, then for the screen to show it (in a range
  // of rows: others may hold what was there before the program drew).
  ::testing::AssertionResult ShowsModel(PtyProgram& program, std::string_view name,
                                        Glyphs glyphs = Glyphs::kUnicode, RowRange range = {}) {
    std::optional<Model> model;
    // The model is assigned inside the condition: as long as no dump can be read the result is
    // empty and the wait goes on.
    if (!program.WaitFor([&] { return (model = ReadModel(DumpPath(name))).has_value(); })) {
      return ::testing::AssertionFailure() << "no dump " << name << "\n" << program.Describe();
    }
    // Kept before the screen is compared, so tests can look at the model's position and size after
    // this call and the end checks have it too.
    lastModel = *model;
    // The dump can be on disk before the terminal has taken in the output that belongs to it, so
    // the comparison is repeated until it holds or the wait gives up.
    if (program.WaitFor(
            [&] { return Mismatches(program.Screen(), *model, glyphs, range).empty(); })) {
      return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure()
                   << "the screen differs from the model " << name << ":\n";
    for (const std::string& mismatch : Mismatches(program.Screen(), *model, glyphs, range)) {
      failure << "  " << mismatch << "\n";
    }
    return failure << program.Describe();
  }

  // A checkpoint of the script ("dump NAME", "wait-key"): the screen shows the
  // model, then a key lets the driver go on.
  ::testing::AssertionResult PassesCheckpoint(PtyProgram& program, std::string_view name) {
    ::testing::AssertionResult shown = ShowsModel(program, name);
    // The key is typed only once the screen has matched, as it lets the driver draw on and change
    // what is being compared. The last wait-key of a script needs ShowsModel instead, because
    // EndsLeavingTheTerminalAsFound types that key itself.
    if (shown) program.Type("x");
    return shown;
  }

  // Ends the driver with a key and checks that the terminal is as it was found:
  // its settings, autowrap, the full scrolling region, the default cursor shown
  // at the print position; the soft-key line, where it was shown, blank in the
  // terminal's own colours (a blank in the board's would stay as a bar of its
  // colour under the shell), and the last row as it was where it was not.
  void EndsLeavingTheTerminalAsFound(PtyProgram& program, int expectedStatus = 0) {
    // The script must be waiting at its last wait-key with the cursor hidden. A test that ends
    // with a visible cursor types its own key and calls ChecksTheEnd.
    EXPECT_FALSE(program.Screen().CursorVisible()) << "the cursor shows while the program draws";
    program.Type("x");
    ChecksTheEnd(program, expectedStatus);
  }

  // Types nothing, so it also serves ends that a signal brings about. The terminal is examined
  // after the exit, when the program can no longer write to it.
  void ChecksTheEnd(PtyProgram& program, int expectedStatus) {
    const auto status = program.WaitForExit();
    // A failure here leaves this method but not the calling test. The lines below need the status
    // and the finished output.
    ASSERT_TRUE(status) << program.Describe();
    EXPECT_EQ(*status, ExitStatus::Code(expectedStatus)) << program.Describe();
    EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
    VirtualScreen& screen = program.Screen();
    EXPECT_EQ(screen.DecPrivateMode(7), true) << "autowrap left off";
    EXPECT_EQ(screen.ScrollRegion(), (std::pair{1, screen.Rows()}));
    EXPECT_TRUE(screen.CursorVisible());
    const std::string& output = program.Output();
    // A test whose terminal reports its cursor shape must set endShape before it gets here;
    // otherwise the terminal's default is looked for.
    EXPECT_NE(output.rfind(endShape), std::string::npos) << "the cursor shape found at the start";
    // Skipped when no model was read, and when the model has more rows than the terminal, since
    // its print position and last row then have no matching place on the screen.
    if (lastModel && lastModel->rows <= screen.Rows()) {
      // After a full row the model's column is one past the edge, while a terminal cursor stays on
      // the last column: 81 in the model is 80 on an 80-column screen.
      const GridPosition at{lastModel->position.row,
                            std::min(lastModel->position.column, lastModel->columns)};
      EXPECT_EQ(screen.CursorPosition(), at);
      if (lastModel->softKeys) {
        for (int column = 1; column <= std::min(lastModel->columns, screen.Columns()); ++column) {
          const ScreenCell cell = screen.CellAt(lastModel->rows, column);
          EXPECT_EQ(cell.Character(), U' ') << "last row, column " << column;
          EXPECT_TRUE(cell.defaultBackground) << "last row, column " << column;
        }
      } else {
        for (const std::string& mismatch :
             Mismatches(screen, *lastModel, Glyphs::kUnicode, {lastModel->rows, lastModel->rows})) {
          ADD_FAILURE() << "the last row changed at the end: " << mismatch;
        }
      }
    }
  }

  TempDirectory directory;
  // Empty until ShowsModel has read a dump, and replaced by each later one.
  std::optional<Model> lastModel;
  // The default where the terminal does not say its shape.
  std::string endShape = "\x1b[0 q";
};

TEST_F(ScreenE2E, ClearsInColourAndPrintsInTheNewColours) {
  PtyProgram program(Driver({"softkeys off", "dump untouched", "wait-key", "colors 14 1 4", "clear",
                             "print Night Owl>", "dump cleared", "wait-key"}));
  // Turning the soft-key line off at start leaves the screen as it was.
  ASSERT_TRUE(program.WaitFor([&] { return ReadModel(DumpPath("untouched")).has_value(); }));
  // That nothing is drawn cannot be waited for as a condition, so late output gets a fixed time to
  // arrive before the cells are examined.
  program.PumpFor(Milliseconds(200));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell cell = program.Screen().CellAt(row, column);
      // Blank cells alone would not prove it: a clear in the board's colours leaves blanks too,
      // but not in the default colours.
      ASSERT_TRUE(cell.Character() == U' ' && cell.defaultBackground && cell.defaultForeground)
          << "drawn at " << GridPosition{row, column} << "\n"
          << program.Describe();
    }
  }
  program.Type("x");
  ASSERT_TRUE(ShowsModel(program, "cleared"));
  // The attribute holds the background in its high four bits and the foreground in its low ones: 1
  // and 14 give 0x1E.
  EXPECT_EQ(lastModel->attribute, 0x1E);
  // The bottom right corner shows that the clear painted the whole screen, last row included, and
  // not just the part that was printed on.
  EXPECT_EQ(program.Screen().CellAt(25, 80).background, PcColorRgb(1));
  EXPECT_EQ(program.Screen().CellAt(1, 1).foreground, PcColorRgb(14));
  EndsLeavingTheTerminalAsFound(program);
}

TEST_F(ScreenE2E, PrintsWithWrapsTabsAndControlBytes) {
  // At 80 columns the first string fills a row exactly and the second runs past its end, which are
  // the two sides of the wrap.
  const std::string eighty(80, '8');
  const std::string hundred(100, 'h');
  PtyProgram program(Driver({"colors 7 0 -",
                             "clear",
                             "line " + eighty,
                             "print 1:",
                             "line " + hundred,
                             "line " + Escaped("a\tb\tc\x08\x7f\xff"),
                             "print ab",
                             "putchar 29",
                             "putchar 29",
                             "print X",
                             "putchar 31",
                             "putchar 28",
                             "print Y",
                             "putchar 30",
                             "print Z",
                             "putchar 7",
                             "newline",
                             "print " + Escaped("bell\x07!"),
                             "dump printed",
                             "wait-key",
                             "putchar 11",
                             "print top",
                             "dump homed",
                             "wait-key",
                             "print " + Escaped("before\x0c!"),
                             "dump cleared",
                             "wait-key"}));
  ASSERT_TRUE(PassesCheckpoint(program, "printed"));
  // One bell comes from putchar 7 and one from the 0x07 inside a printed string. A bell leaves no
  // mark in a cell, so comparing with the model could not show that it was lost.
  EXPECT_GE(program.Screen().BellCount(), 2);
  ASSERT_TRUE(PassesCheckpoint(program, "homed"));
  ASSERT_TRUE(ShowsModel(program, "cleared"));
  EndsLeavingTheTerminalAsFound(program);
}

TEST_F(ScreenE2E, ScrollsTheWindowAndKeepsTheSoftKeyLine) {
  // The colours change after the soft-key line is drawn: it must keep background 4 while the lines
  // that follow are printed on background 2.
  std::vector<std::string> script = {"colors 15 4 0", "softkeys on", "clear", "colors 14 2 -"};
  // Forty lines are more than the 24 rows above the soft-key line can hold, so the window scrolls
  // many times and a scroll that reached row 25 would damage that line.
  for (int line = 1; line <= 40; ++line) script.push_back("line line " + std::to_string(line));
  script.insert(script.end(), {"print last", "dump scrolled", "wait-key", "softkeys off",
                               "dump off", "wait-key", "softkeys on", "dump on", "wait-key"});
  PtyProgram program(Driver(script));
  ASSERT_TRUE(ShowsModel(program, "scrolled"));
  // The soft-key fields are eight columns wide, so the digits 1 and 2 stand in columns 1 and 9.
  EXPECT_EQ(program.Screen().RowText(25).substr(0, 16), "1       2       ");
  EXPECT_EQ(program.Screen().CellAt(25, 1).background, PcColorRgb(4));
  // The last print has no line end, so its text is still on the lowest row of the window.
  EXPECT_EQ(program.Screen().RowText(24).substr(0, 4), "last");
  program.Type("x");
  ASSERT_TRUE(PassesCheckpoint(program, "off"));
  ASSERT_TRUE(ShowsModel(program, "on"));
  EndsLeavingTheTerminalAsFound(program);
}

// Every byte that is drawn as a glyph, in every foreground and background.
std::vector<std::string> GlyphsAndColoursScript() {
  std::vector<std::string> script = {"clear"};
  std::string glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    // These ten codes act on the cursor, the screen or the bell. The other 246 are drawn and, at
    // 80 columns, fill three rows and six cells of a fourth.
    const bool control =
        byte == 7 || byte == 9 || (byte >= 10 && byte <= 13) || (byte >= 28 && byte <= 31);
    if (!control) glyphs += static_cast<char>(byte);
  }
  // Byte 0 is among the glyphs and would end a program argument early, so the text has to go out
  // escaped.
  script.push_back("line " + Escaped(glyphs));
  for (int foreground = 0; foreground < 32; ++foreground) {
    // The background is the foreground plus 3, modulo 16: 15 gives 2, and so does 31. Each
    // background comes up twice, and it never equals the foreground modulo 16, so the glyphs stand
    // out from it.
    script.push_back("colors " + std::to_string(foreground) + " " +
                     std::to_string((foreground + 3) % 16) + " -");
    // The literal is split because a hex escape takes in as many hex digits as follow: written in
    // one piece, the A would become part of \xdb.
    script.push_back("print " + Escaped("\xdb"
                                        "A\xb1"));
  }
  script.insert(script.end(), {"dump glyphs", "wait-key"});
  return script;
}

// Whether anything was drawn in 24-bit colour: the start-up query's own probe,
// a colour set only to be read back, does not count.
bool DrawsIn24BitColour(std::string output) {
  constexpr std::string_view kProbe = "\x1b[38;2;1;2;3m";
  if (const std::size_t probe = output.find(kProbe); probe != std::string::npos) {
    output.erase(probe, kProbe.size());
  }
  return output.find("38;2;") != std::string::npos;
}

TEST_F(ScreenE2E, ShowsEveryGlyphAndColourInEachColourMode) {
  struct Case {
    std::string_view name;
    bool colorTerm;
    bool answersStatusStrings;
    bool trueColor;
  };
  const Case cases[] = {
      {"COLORTERM=truecolor", true, false, true},
      {"no COLORTERM", false, false, false},
      // Where COLORTERM says nothing the terminal is asked; libvterm reads a
      // 24-bit colour back.
      {"no COLORTERM, a terminal that reads 24-bit colour back", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options = Driver(GlyphsAndColoursScript());
    if (c.colorTerm) options.environment["COLORTERM"] = "truecolor";
    options.answerStatusStrings = c.answersStatusStrings;
    // libvterm says its own shape as found: a blinking block.
    endShape = c.answersStatusStrings ? "\x1b[1 q" : "\x1b[0 q";
    PtyProgram program(options);
    ASSERT_TRUE(ShowsModel(program, "glyphs"));
    // Checked once the screen matches, when the output holds the drawing and not merely the
    // start-up query.
    EXPECT_EQ(DrawsIn24BitColour(program.Output()), c.trueColor);
    EndsLeavingTheTerminalAsFound(program);
    // The next case dumps under the same name and must not be compared with this one's model.
    std::filesystem::remove(DumpPath("glyphs"));
  }
}

TEST_F(ScreenE2E, FallsBackToAsciiOutsideAUtf8Locale) {
  PtyOptions options = Driver(GlyphsAndColoursScript());
  options.environment["LANG"] = "C";
  PtyProgram program(options);
  // The model still holds the original bytes; only the characters expected on the terminal change.
  ASSERT_TRUE(ShowsModel(program, "glyphs", Glyphs::kAscii));
  // Only cursor movement, the bell and control sequences; a glyph never goes out raw.
  const std::string allowedControls = "\x1b\r\n\b\a";
  for (unsigned char byte : program.Output()) {
    // Stops at the first such byte, as one raw glyph usually means a long run of them.
    ASSERT_LT(byte, 0x80) << "a byte beyond ASCII";
    if (byte < 0x20) {
      EXPECT_NE(allowedControls.find(static_cast<char>(byte)), std::string::npos)
          << "control byte " << static_cast<int>(byte);
    }
  }
  for (int column = 1; column <= 80; ++column) {
    const char32_t shown = program.Screen().CellAt(1, column).Character();
    EXPECT_TRUE(shown >= 0x20 && shown < 0x7F) << "column " << column;
  }
  EndsLeavingTheTerminalAsFound(program);
}

TEST_F(ScreenE2E, TakesAResizeAtOnce) {
  PtyProgram program(Driver({"colors 15 1 -",
                             "softkeys on",
                             "clear",
                             "line first row",
                             "print " + std::string(70, 'w'),
                             "dump before",
                             "resize-wait",
                             "line after",
                             "dump grown",
                             "wait-key",
                             "line 1",
                             "line 2",
                             "line 3",
                             "line 4",
                             "line 5",
                             "line 6",
                             "line 7",
                             "line 8",
                             "line 9",
                             "line 10",
                             "line 11",
                             "line 12",
                             "line 13",
                             "line 14",
                             "line 15",
                             "line 16",
                             "line 17",
                             "line 18",
                             "line 19",
                             "line 20",
                             "flush",
                             "resize-wait",
                             "line small",
                             "dump shrunk",
                             "wait-key"}));
  ASSERT_TRUE(ShowsModel(program, "before"));
  program.Resize(100, 30);
  ASSERT_TRUE(ShowsModel(program, "grown"));
  EXPECT_EQ(lastModel->columns, 100);
  EXPECT_EQ(lastModel->rows, 30);
  // What the program drew stays where it was.
  EXPECT_TRUE(program.Screen().RowText(1).starts_with("first row")) << program.Describe();
  EXPECT_TRUE(program.Screen().RowText(2).starts_with(std::string(70, 'w') + "after"));
  program.Type("x");
  // Shrinking pushes the top rows off the screen; the cursor stays on it (the
  // rows printed before keep libvterm's cursor on the screen, which a shrink
  // past it would leave at a row above the top).
  ASSERT_TRUE(program.WaitFor([&] { return program.Screen().CursorPosition().row > 20; }))
      << program.Describe();
  program.Resize(40, 10);
  ASSERT_TRUE(ShowsModel(program, "shrunk"));
  EXPECT_EQ(lastModel->columns, 40);
  EXPECT_EQ(lastModel->rows, 10);
  const int small = lastModel->position.row - 1;
  EXPECT_TRUE(program.Screen().RowText(small).starts_with("small")) << program.Describe();
  EXPECT_TRUE(program.Screen().RowText(small - 1).starts_with("20"));
  EndsLeavingTheTerminalAsFound(program);
}

TEST_F(ScreenE2E, WorksInTheTerminalsSize) {
  const TerminalSize sizes[] = {{40, 25}, {132, 43}, {132, 50}, {80, 2}};
  for (const TerminalSize& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    std::vector<std::string> script = {"colors 10 1 -", "softkeys on", "clear"};
    // Three lines more than the screen has rows, each five characters wider than a row, make the
    // window wrap and scroll in each size, even with two rows.
    for (int line = 1; line <= size.rows + 3; ++line) {
      script.push_back("line " + std::string(static_cast<std::size_t>(size.columns + 5),
                                             static_cast<char>('a' + line % 26)));
    }
    script.insert(script.end(), {"print " + Escaped("tab\there"), "dump sized", "wait-key"});
    PtyProgram program(Driver(script, size));
    ASSERT_TRUE(ShowsModel(program, "sized"));
    EXPECT_EQ(lastModel->columns, size.columns);
    EXPECT_EQ(lastModel->rows, size.rows);
    EndsLeavingTheTerminalAsFound(program);
    std::filesystem::remove(DumpPath("sized"));
  }
}

TEST_F(ScreenE2E, RunsOnATerminalThatNeverAnswersTheCursorQuery) {
  PtyOptions options = Driver({"colors 14 1 -", "clear", "line asked", "dump silent", "wait-key"});
  options.answerQueries = false;
  PtyProgram program(options);
  ASSERT_TRUE(ShowsModel(program, "silent"));
  // Shows that the query was really sent; without this the test would also pass if the program had
  // never asked and so had no silence to cope with.
  EXPECT_NE(program.Output().find("\x1b[6n"), std::string::npos);
  EndsLeavingTheTerminalAsFound(program);
}

TEST_F(ScreenE2E, StartsAtTheCursorItFinds) {
  // The cursor on the last row: the print position moves up and the window
  // scrolls once at first use.
  PtyOptions options = Driver({"print kept", "dump found", "wait-key"});
  // The shell moves the cursor first and then becomes the driver, which it finds as $0 with the
  // script as its remaining arguments. The driver's path is copied into the new list before the
  // assignment replaces the old one.
  options.arguments = {"/bin/sh",
                       "-c",
                       "printf 'top\\r\\n\\033[25;1Hbottom'; exec \"$0\" \"$@\"",
                       options.arguments[0],
                       "print kept",
                       "dump found",
                       "wait-key"};
  PtyProgram program(options);
  // The other rows hold what the terminal showed before; the model does not know it.
  ASSERT_TRUE(ShowsModel(program, "found", Glyphs::kUnicode, {24, 24}));
  // "bottom" leaves the cursor in column 7, and the four letters of "kept" take it to column 11.
  // The column is kept while the row goes from 25 to 24.
  EXPECT_EQ(lastModel->position, (GridPosition{24, 11}));
  EXPECT_EQ(program.Screen().RowText(24).substr(0, 10), "      kept");
  EndsLeavingTheTerminalAsFound(program);
}

TEST_F(ScreenE2E, ShowsTheCursorInItsShapesAtThePrintPosition) {
  PtyProgram program(Driver(
      {"clear", "print abc", "cursor normal", "dump normal", "wait-key", "cursor insert",
       "dump insert", "wait-key", "cursor hidden", "putchar 13", "print " + std::string(80, 'w'),
       "cursor normal", "dump wrapped", "wait-key", "cursor hidden", "dump hidden", "wait-key"}));
  // The cursor's visibility and shape are not part of the comparison with the model, so each
  // change of them is waited for separately after the dump has matched.
  VirtualScreen& screen = program.Screen();
  ASSERT_TRUE(ShowsModel(program, "normal"));
  ASSERT_TRUE(program.WaitFor([&] { return screen.CursorVisible(); })) << program.Describe();
  EXPECT_EQ(screen.CursorShape(), CursorLook::kUnderline);
  EXPECT_TRUE(screen.CursorBlinking());
  EXPECT_EQ(screen.CursorPosition(), (GridPosition{1, 4}));
  program.Type("x");
  ASSERT_TRUE(ShowsModel(program, "insert"));
  ASSERT_TRUE(program.WaitFor([&] { return screen.CursorShape() == CursorLook::kBlock; }));
  EXPECT_TRUE(screen.CursorBlinking());
  EXPECT_TRUE(screen.CursorVisible());
  program.Type("x");
  // In the pending-wrap state the cursor stands on the last column.
  ASSERT_TRUE(ShowsModel(program, "wrapped"));
  ASSERT_TRUE(program.WaitFor([&] { return screen.CursorVisible(); })) << program.Describe();
  // The carriage return starts row 2 and 80 letters fill it, which leaves the model one column
  // past the edge.
  EXPECT_EQ(lastModel->position, (GridPosition{2, 81}));
  EXPECT_EQ(screen.CursorPosition(), (GridPosition{2, 80}));
  EXPECT_EQ(screen.CursorShape(), CursorLook::kUnderline);
  program.Type("x");
  ASSERT_TRUE(ShowsModel(program, "hidden"));
  // The script hides the cursor at its end because EndsLeavingTheTerminalAsFound expects to find
  // it hidden.
  ASSERT_TRUE(program.WaitFor([&] { return !screen.CursorVisible(); })) << program.Describe();
  EndsLeavingTheTerminalAsFound(program);
}

// The shape the cursor had before the program (a bar, set in the shell) comes
// back at the end where the terminal says it (DECRQSS); elsewhere the
// terminal's default.
TEST_F(ScreenE2E, GivesTheCursorBackInTheShapeItFound) {
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "a terminal that says its cursor shape" : "one that does not");
    PtyOptions options = Driver({"clear", "cursor insert", "dump insert", "wait-key"});
    options.answerStatusStrings = answers;
    // Sets a steady bar, which differs from both the block the driver asks for and the terminal's
    // default, so the shape at the end tells which of them was restored.
    options.shownBefore = "\x1b[6 q";
    PtyProgram program(options);
    ASSERT_TRUE(ShowsModel(program, "insert"));
    ASSERT_TRUE(
        program.WaitFor([&] { return program.Screen().CursorShape() == CursorLook::kBlock; }));
    endShape = answers ? "\x1b[6 q" : "\x1b[0 q";
    program.Type("x");
    // The cursor is still visible in its insert shape here, which EndsLeavingTheTerminalAsFound
    // would report as a failure.
    ChecksTheEnd(program, 0);
    EXPECT_EQ(program.Screen().CursorShape(), answers ? CursorLook::kBar : CursorLook::kBlock);
    // The bar that was found is steady and the default block blinks, so blinking is expected
    // exactly where the terminal did not tell its shape.
    EXPECT_EQ(program.Screen().CursorBlinking(), !answers);
    std::filesystem::remove(DumpPath("insert"));
  }
}

TEST_F(ScreenE2E, HandsTheTerminalToACommandAndTakesItBack) {
  // The command writes the terminal settings it runs under to a file in the working directory,
  // where the test can read them once the later dump shows that the command is over.
  PtyProgram program(Driver({"colors 14 1 -", "clear", "print prompt>",
                             "command stty -g >settings.txt; printf 'out\\r\\n'", "print after",
                             "dump after", "wait-key"}));
  // The command's output is on the terminal, not in the model: row 1 is left out.
  ASSERT_TRUE(ShowsModel(program, "after", Glyphs::kUnicode, {2, 25}));
  EXPECT_EQ(program.Screen().RowText(1).substr(0, 10), "prompt>out");
  // The command's line end moved the cursor to row 2 without the model seeing it. Printing "after"
  // from column 1 to column 5 there shows that the program took over the position the command
  // left.
  EXPECT_EQ(lastModel->position, (GridPosition{2, 6}));
  std::string settings = directory.ReadFile("settings.txt");
  while (!settings.empty() && settings.back() == '\n') settings.pop_back();
  EXPECT_EQ(settings, program.InitialTerminalSettings()) << "the command ran in raw mode";
  EndsLeavingTheTerminalAsFound(program);
}

TEST_F(ScreenE2E, PrintsOnTheLastRowWhereACommandLeftTheCursor) {
  PtyProgram program(
      Driver({"colors 15 1 -", "softkeys on", "clear", "line first", "command printf '\\033[25;1H'",
              "print prompt>", "newline", "print next", "dump after", "wait-key"}));
  ASSERT_TRUE(ShowsModel(program, "after"));
  // The window ends at row 24, but the command put the cursor on the soft-key line, and the prompt
  // is printed where the cursor is. The newline then brings printing back into the window, on row
  // 24.
  EXPECT_EQ(program.Screen().RowText(25).substr(0, 7), "prompt>");
  EXPECT_EQ(program.Screen().RowText(24).substr(0, 4), "next");
  EXPECT_EQ(lastModel->position, (GridPosition{24, 5}));
  EndsLeavingTheTerminalAsFound(program);
}

TEST_F(ScreenE2E, WritesTheSystemsOwnOutputAtTheDisplayCursor) {
  // "two" has no line end, so the output starts in the middle of row 2 and its own leading line
  // end takes the message to row 3.
  PtyProgram program(
      Driver({"colors 14 1 -", "clear", "line one", "print two",
              "direct " + Escaped("\r\nIllegal function call\r\n"), "dump direct", "wait-key"}));
  ASSERT_TRUE(ShowsModel(program, "direct"));
  EXPECT_EQ(program.Screen().RowText(3).substr(0, 21), "Illegal function call");
  EndsLeavingTheTerminalAsFound(program);
}

TEST_F(ScreenE2E, CopesWithPoorTerminalEnvironments) {
  struct Case {
    std::string name;
    std::optional<std::string> term;
    TerminalSize size;
    std::optional<TerminalSize> reported;
  };
  const Case cases[] = {
      {"TERM unset", std::nullopt, {80, 25}, std::nullopt},
      {"size 0x0", "xterm-256color", {80, 25}, TerminalSize{0, 0}},
      {"one row", "xterm-256color", {80, 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options = Driver({"softkeys on", "colors 14 1 -", "clear", "line one", "line two",
                                 "print three", "dump poor", "wait-key"},
                                c.size);
    if (c.term) {
      options.environment["TERM"] = *c.term;
    } else {
      options.environment.erase("TERM");
    }
    options.reportedSize = c.reported;
    PtyProgram program(options);
    ASSERT_TRUE(ShowsModel(program, "poor"));
    EndsLeavingTheTerminalAsFound(program);
    std::filesystem::remove(DumpPath("poor"));
  }
  // TERM=dumb (Emacs's M-x shell, or any terminal that runs no sequences):
  // nothing is asked and no sequence is sent; the screen goes to it as to a
  // redirected standard output.
  SCOPED_TRACE("TERM=dumb");
  PtyOptions options = Driver({"softkeys on", "colors 14 1 -", "clear", "line one", "line two",
                               "print three", "wait-key"});
  options.environment["TERM"] = "dumb";
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForText("three")) << program.Describe();
  program.Type("x");
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  EXPECT_EQ(program.Output(), "one\r\ntwo\r\nthree") << program.Describe();
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

// A terminal without back colour erase (dvtm, GNU screen, Emacs's terminal,
// as their terminfo entries say) shows erased cells in its own background:
// there a clear and the row a scroll brings in are written with blanks in the
// board's colours. Elsewhere, and where TERM names no entry or none at all,
// they are erased; tmux and kitty erase in the background though their
// entries leave bce out.
TEST_F(ScreenE2E, PaintsTheBlanksOfATerminalWithoutBackColorErase) {
  struct Case {
    std::optional<std::string> term;
    bool painted;
  };
  const Case cases[] = {
      {"dvtm-256color", true},   {"screen", true},
      {"eterm-color", true},     {"vt100", true},
      {"xterm-256color", false}, {"tmux-256color", false},
      {"xterm-kitty", false},    {"no-such-terminal", false},
      {std::nullopt, false},
  };
  constexpr Rgb kBlue{0x00, 0x00, 0xAA};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term.value_or("TERM unset"));
    std::vector<std::string> script = {"colors 14 1 -", "clear"};
    for (int line = 1; line <= 26; ++line) script.push_back("line " + std::to_string(line));
    script.insert(script.end(), {"dump painted", "wait-key"});
    PtyOptions options = Driver(script);
    if (c.term) {
      options.environment["TERM"] = *c.term;
    } else {
      options.environment.erase("TERM");
    }
    PtyProgram program(options);
    ASSERT_TRUE(ShowsModel(program, "painted"));
    // Row 12 as the clear left it, row 24 as the last scroll brought it in.
    for (const int row : {12, 24}) {
      const ScreenCell cell = program.Screen().CellAt(row, 40);
      EXPECT_EQ(cell.background, kBlue) << "row " << row << "\n" << program.Describe();
      EXPECT_EQ(cell.erased, !c.painted) << "row " << row << "\n" << program.Describe();
    }
    EndsLeavingTheTerminalAsFound(program);
    std::filesystem::remove(DumpPath("painted"));
  }
}

TEST_F(ScreenE2E, EndsWhenTheTerminalCloses) {
  PtyProgram program(Driver({"clear", "line waiting", "dump waiting", "wait-key"}));
  ASSERT_TRUE(ShowsModel(program, "waiting"));
  program.CloseTerminal();
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  // The terminal is gone, so just the exit is checked: 128 plus the signal's number, as a shell
  // reports it, which is 129 for SIGHUP.
  EXPECT_EQ(*status, ExitStatus::Code(128 + SIGHUP));
  // Reads from a closed terminal return at once, so a loop that kept trying for a key would use up
  // processor time instead of waiting.
  EXPECT_LT(status->cpuSeconds, 2.0) << "it spun";
}

TEST_F(ScreenE2E, GivesTheTerminalBackOnTerminationSignals) {
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    PtyProgram program(
        Driver({"colors 12 2 -", "clear", "line signalled", "dump signalled", "wait-key"}));
    ASSERT_TRUE(ShowsModel(program, "signalled"));
    program.Signal(signalNumber);
    // The signal takes the place of the last key, so the terminal has to be restored although the
    // script has not finished. The expected codes are 143 for SIGTERM and 129 for SIGHUP.
    ChecksTheEnd(program, 128 + signalNumber);
    std::filesystem::remove(DumpPath("signalled"));
  }
}

}  // namespace
}  // namespace kelvane::testing
