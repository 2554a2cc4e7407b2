// The real screen stack on the Linux kernel's own console, where the machine has
// a virtual console: the console's memory must hold, cell by cell, what the
// screen model holds. Elsewhere each case says that it did not run.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/text/Cp437.h"
#include "harness/Cp437Glyphs.h"
#include "harness/LinuxConsole.h"
#include "harness/PtyProgram.h"
#include "harness/ScreenModel.h"
#include "harness/VirtualScreen.h"
#include "support/BoardFixture.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

constexpr int kConsoleNumber = 2;

std::map<std::string, std::string> ConsoleEnvironment() {
  std::map<std::string, std::string> environment = MinimalEnvironment();
  environment["TERM"] = "linux";
  return environment;
}

class LinuxConsoleE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    console = LinuxConsole::Open(kConsoleNumber, whyNot);
    if (!console) GTEST_SKIP() << "not run on the Linux console: " << whyNot;
  }

  std::filesystem::path DumpPath() const { return directory.Path() / "model"; }

  // The glyphs of code page 437 bytes as the console shows them: each as
  // itself where the loaded font has it, else as the program's stand-in;
  // never as the font's replacement glyph.
  std::string ShownGlyphs(std::string_view bytes) const {
    std::u32string text;
    for (const char byte : bytes) {
      const char32_t glyph = Cp437Glyph(static_cast<std::uint8_t>(byte));
      text += console->FontHas(glyph)
                  ? console->AsRead(glyph)
                  : static_cast<char32_t>(Cp437ToAscii(static_cast<std::uint8_t>(byte)));
    }
    return EncodeUtf8(text);
  }

  void StartDriver(std::vector<std::string> script) {
    script.insert(script.end(), {"dump " + DumpPath().string(), "wait-key"});
    script.insert(script.begin(), std::string(KELVANE_DRIVER_DIR) + "/screen_driver");
    console->Start(script, directory.Path(), ConsoleEnvironment());
  }

  // Waits for the driver's dump, then for the console to hold the model in
  // rows first to last: each glyph and each attribute byte.
  ::testing::AssertionResult ShowsModel(int first, int last) {
    std::optional<Model> model;
    if (!console->WaitFor(
            [&](const ConsoleScreen&) { return (model = ReadModel(DumpPath())).has_value(); })) {
      return ::testing::AssertionFailure() << "no dump\n" << console->Describe();
    }
    std::string mismatches;
    const auto matches = [&](const ConsoleScreen& screen) {
      std::ostringstream found;
      int count = 0;
      for (int row = first; row <= last && count < 8; ++row) {
        for (int column = 1; column <= std::min(model->columns, screen.columns) && count < 8;
             ++column) {
          if (!model->Known(row, column)) continue;
          const ConsoleCell& cell = screen.At(row, column);
          const char32_t glyph = Cp437Glyph(model->Glyph(row, column));
          const int attribute = model->Attribute(row, column);
          if (cell.character == glyph && cell.attribute == attribute) continue;
          ++count;
          found << "(" << row << "," << column << ") U+" << std::hex
                << static_cast<unsigned>(cell.character) << " in " << int{cell.attribute}
                << " for U+" << static_cast<unsigned>(glyph) << " in " << attribute << std::dec
                << "\n";
        }
      }
      mismatches = found.str();
      return mismatches.empty();
    };
    if (console->WaitFor(matches)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the console differs from the model:\n"
                                         << mismatches << console->Describe();
  }

  void EndsWithAKey() {
    console->Type("x");
    const std::optional<int> status = console->WaitForExit();
    ASSERT_TRUE(status) << console->Describe();
    EXPECT_EQ(*status, 0);
  }

  TempDirectory directory;
  std::unique_ptr<LinuxConsole> console;
};

// The console ignores SU (CSI S): a scroll sent that way is lost, and the next
// line overwrites the last one.
TEST_F(LinuxConsoleE2E, ScrollsEveryLineFromTheFirstScrollOn) {
  std::vector<std::string> script = {"colors 7 0 -", "softkeys on", "clear"};
  for (int line = 1; line <= 30; ++line) script.push_back("line line " + std::to_string(line));
  script.push_back("print last");
  StartDriver(script);
  ASSERT_TRUE(ShowsModel(1, 25));
  EndsWithAKey();
}

// On the console SGR 90-97 turn bold on and 30-37 leave it on: a dark colour
// after a bright one showed bright.
TEST_F(LinuxConsoleE2E, ShowsEveryColourWithItsOwnIntensityWhateverCameBefore) {
  std::vector<std::string> script = {"colors 7 1 -", "clear"};
  for (const int foreground : {14, 7, 9, 1, 12, 4, 15, 0, 8, 6, 11, 3, 13, 5, 10, 2, 30, 23, 7}) {
    script.push_back("colors " + std::to_string(foreground) + " " +
                     std::to_string(foreground % 8 == 1 ? 0 : 1) + " -");
    script.push_back("print c" + std::to_string(foreground));
  }
  StartDriver(script);
  ASSERT_TRUE(ShowsModel(1, 24));
  EndsWithAKey();
}

// The kelvane binary itself on the console, started as a getty would start a
// program: the help list in the text colour (grey on blue) after the yellow
// prompt, and the window scrolled by empty replies, each row in its place.
TEST_F(LinuxConsoleE2E, RunsThePromptAndTheHelpListInTheirColours) {
  const BoardFixture board;
  std::map<std::string, std::string> environment = ConsoleEnvironment();
  environment["COMSPEC"] = board.InterpreterPath().string();
  console->Start({KELVANE_BINARY}, board.Path(), environment);
  const std::regex prompt(
      R"(^[0-9]{2}:[0-5][0-9]:[0-5][0-9]:[01][0-9]-[0-3][0-9]-[0-9]{4}:Night Owl>)");
  const auto promptOn = [&](int row) {
    return console->WaitFor([&](const ConsoleScreen& screen) {
      return std::regex_search(screen.RowText(row), prompt);
    });
  };
  ASSERT_TRUE(promptOn(1)) << console->Describe();
  console->Type("?\r");
  ASSERT_TRUE(promptOn(8)) << console->Describe();
  for (int reply = 1; reply <= 20; ++reply) console->Type("\r");
  // 16 replies fill the window down to row 24; 4 more scroll it by four rows.
  ASSERT_TRUE(console->WaitFor([&](const ConsoleScreen& screen) {
    return screen.RowText(1).starts_with("C-Color configuration");
  })) << console->Describe();
  ASSERT_TRUE(promptOn(24)) << console->Describe();
  const ConsoleScreen screen = console->Read();
  const char* const lines[] = {"C-Color configuration", "S-Shell", "T-Text editor"};
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(lines[row - 1]);
    EXPECT_TRUE(screen.RowText(row).starts_with(lines[row - 1])) << console->Describe();
    EXPECT_EQ(int{screen.At(row, 1).attribute}, 0x17) << "grey on blue, not bright";
  }
  for (int row = 4; row <= 24; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(std::regex_search(screen.RowText(row), prompt)) << console->Describe();
    EXPECT_EQ(int{screen.At(row, 1).attribute}, 0x1E) << "yellow on blue";
  }
  console->Type("q\r");
  const std::optional<int> status = console->WaitForExit();
  ASSERT_TRUE(status) << console->Describe();
  EXPECT_EQ(*status, 0);
}

// The glyphs of the colour editor's swatches and its frame in UTF-8 mode,
// whichever font the console has loaded (console-setup's Uni2 fonts lack the
// shades, the half blocks and the suits).
TEST_F(LinuxConsoleE2E, ShowsEachGlyphAsItselfOrAsItsStandInNeverAsTheFontsReplacement) {
  const std::string bytes = "\xb0\xb1\xb2\xdb\xdc\xdf\xdd\xde\x03\x04\x05\x06\x10\x11\xcd\xba\xc9\x9e";
  BoardFiles files;
  files.utils = "Owl " + bytes + "\r\n";
  const BoardFixture board(files);
  std::map<std::string, std::string> environment = ConsoleEnvironment();
  environment["COMSPEC"] = board.InterpreterPath().string();
  environment["LANG"] = "C.UTF-8";
  console->Start({KELVANE_BINARY}, board.Path(), environment);
  const std::string title = ShownGlyphs("Owl " + bytes + ">");
  ASSERT_TRUE(console->WaitFor([&](const ConsoleScreen& screen) {
    return screen.RowText(1).find(title) != std::string::npos;
  })) << title << "\n" << console->Describe();
  console->Type("q\r");
  const std::optional<int> status = console->WaitForExit();
  ASSERT_TRUE(status) << console->Describe();
  EXPECT_EQ(*status, 0);
}

// --charset=cp437 on the console in eight-bit mode, its font taking the bytes
// straight, as a code page 437 terminal does: every glyph of the range
// 0x80-0x9F shows as itself in the title, a utility line and the echo of a
// typed key, where the loaded font has it (else as its stand-in). The console runs 0x9B as CSI: sent as it is, the cent sign and
// what follows it vanished and the rest of the line changed colour.
TEST_F(LinuxConsoleE2E, ShowsEveryCodePage437GlyphOfTheEightBitControlRangeInEightBitMode) {
  std::string range;
  for (int byte = 0x80; byte <= 0x9F; ++byte) range += static_cast<char>(byte);
  BoardFiles files;
  files.utils = "Owl " + range + " 5\x9b" + "7m cents\r\n";
  files.extfiles =
      "echo 5\x9b"
      "7m cents\r\necho two\r\n";
  const BoardFixture board(files);
  const auto glyphs = [&](std::string_view bytes) { return ShownGlyphs(bytes); };
  std::map<std::string, std::string> environment = ConsoleEnvironment();
  environment["COMSPEC"] = board.InterpreterPath().string();
  console->Start({KELVANE_BINARY, "--charset=cp437"}, board.Path(), environment,
                 ConsoleCharacters::kEightBitCodePage437);
  const std::string title = glyphs("Owl " + range + " 5\x9b" + "7m cents>");
  const auto showsOnRow = [&](int row, const std::string& text) {
    return console->WaitFor([&](const ConsoleScreen& screen) {
      return screen.RowText(row).find(text) != std::string::npos;
    });
  };
  ASSERT_TRUE(showsOnRow(1, title)) << console->Describe();
  // The prompt and the whole title in the prompt colour, up to the ">" after it.
  const ConsoleScreen shown = console->Read();
  for (int column = 1; column <= 20 + 47 + 1; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(int{shown.At(1, column).attribute}, 0x1E) << "yellow on blue";
  }
  console->Type("\x9b\x80");
  ASSERT_TRUE(showsOnRow(1, title + glyphs("\x9b\x80"))) << console->Describe();
  console->Type(
      "\x7f\x7f"
      "e\r");
  ASSERT_TRUE(showsOnRow(2, glyphs("1:echo 5\x9b"
                                   "7m cents")))
      << console->Describe();
  console->Type("0\r");
  ASSERT_TRUE(console->WaitFor([&](const ConsoleScreen& screen) {
    return screen.RowText(14).find(title) != std::string::npos;
  })) << console->Describe();
  console->Type("q\r");
  const std::optional<int> status = console->WaitForExit();
  ASSERT_TRUE(status) << console->Describe();
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace kelvane::testing
