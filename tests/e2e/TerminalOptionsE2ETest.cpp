// --charset and --colors on a real pseudo-terminal: the bytes that reach the
// terminal for glyphs and colours, in place of what the locale and COLORTERM
// say, and typed characters of a code page 437 terminal; and a terminal that
// runs no sequences at all (TERM=dumb).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/PtyProgram.h"
#include "support/BoardFixture.h"

namespace kelvane::testing {
namespace {

bool OutputHas(PtyProgram& program, const std::string& bytes) {
  return program.WaitFor([&] { return program.Output().find(bytes) != std::string::npos; },
                         kDefaultTimeout, "\"" + Printable(bytes) + "\" in the terminal's output");
}

// Starts kelvane on the board with the options, opens the colour editor (its
// swatches are eight full blocks, 0xDB), leaves it, types `typed` as a reply
// and ends with Q. Returns every byte the terminal got.
std::string Session(const BoardFixture& board, const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment,
                    const std::string& typed = "") {
  PtyOptions options;
  options.arguments = {KELVANE_BINARY};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  options.workingDirectory = board.Path();
  for (const auto& [name, value] : environment) {
    if (value.empty()) {
      options.environment.erase(name);
    } else {
      options.environment[name] = value;
    }
  }
  options.environment["COMSPEC"] = board.InterpreterPath().string();
  PtyProgram program(options);
  EXPECT_TRUE(OutputHas(program, "Night Owl>")) << program.Describe();
  program.Type("c\r");
  EXPECT_TRUE(OutputHas(program, "Enter letter to change:")) << program.Describe();
  program.Type("q\r");
  if (!typed.empty()) program.Type(typed + "\r");
  program.Type("q\r");
  const std::optional<ExitStatus> status = program.WaitForExit();
  EXPECT_TRUE(status) << program.Describe();
  if (status) {
    EXPECT_EQ(*status, ExitStatus::Code(0));
  }
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
  return program.Output();
}

const std::string kSwatchBytes(8, '\xDB');
const std::string kSwatchUtf8 = "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588";

TEST(TerminalOptions, CharsetChoosesHowGlyphsReachTheTerminal) {
  const BoardFixture board;
  {
    SCOPED_TRACE("cp437 in a UTF-8 locale: the bytes themselves");
    const std::string output = Session(board, {"--charset=cp437"}, {{"LANG", "C.UTF-8"}}, "\x82");
    EXPECT_NE(output.find(kSwatchBytes), std::string::npos);
    EXPECT_EQ(output.find(kSwatchUtf8), std::string::npos);
    // The typed e with acute came as its byte and is echoed as its byte.
    EXPECT_NE(output.find("\x82"), std::string::npos);
  }
  {
    SCOPED_TRACE("ascii in a UTF-8 locale: the stand-ins, nothing above 0x7F");
    const std::string output = Session(board, {"--charset=ascii"}, {{"LANG", "C.UTF-8"}});
    EXPECT_NE(output.find("########"), std::string::npos);
    for (const char byte : output) ASSERT_LT(static_cast<unsigned char>(byte), 0x80);
  }
  {
    SCOPED_TRACE("utf8 outside a UTF-8 locale");
    const std::string output = Session(board, {"--charset=utf8"}, {{"LANG", "C"}});
    EXPECT_NE(output.find(kSwatchUtf8), std::string::npos);
  }
}

TEST(TerminalOptions, ColorsChoosesTheColourModeWhateverColortermSays) {
  const BoardFixture board;
  const std::string trueColor =
      Session(board, {"--colors=24bit"}, {{"COLORTERM", ""}, {"LANG", "C.UTF-8"}});
  EXPECT_NE(trueColor.find("38;2;"), std::string::npos);
  const std::string sixteen =
      Session(board, {"--colors=16"}, {{"COLORTERM", "truecolor"}, {"LANG", "C.UTF-8"}});
  EXPECT_EQ(sixteen.find("38;2;"), std::string::npos);
  EXPECT_EQ(sixteen.find("48;2;"), std::string::npos);
}

// Emacs's M-x shell says TERM=dumb, shows every byte it gets as text and
// sends a line at a time, ending in LF: it is asked nothing, sent no sequence,
// gets the screen as a redirected standard output does, and its LF is Enter.
TEST(DumbTerminal, IsAskedNothingSentNoSequenceAndItsLineFeedIsEnter) {
  const BoardFixture board;
  PtyOptions options;
  options.arguments = {KELVANE_BINARY};
  options.workingDirectory = board.Path();
  options.environment["TERM"] = "dumb";
  options.environment["COMSPEC"] = board.InterpreterPath().string();
  options.answerStatusStrings = true;
  PtyProgram program(options);
  ASSERT_TRUE(OutputHas(program, "Night Owl>")) << program.Describe();
  program.Type("?\n");
  ASSERT_TRUE(OutputHas(program, "T-Text editor\r\n")) << program.Describe();
  program.Type("q\n");
  const std::optional<ExitStatus> status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(0));
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
  const std::string output = program.Output();
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << Printable(output);
  EXPECT_NE(output.find("Make sure you run the config program first!\r\n"), std::string::npos)
      << "the prompt on a line of its own: " << Printable(output);
  EXPECT_NE(output.find("Night Owl>?\r\nThis version's commands are:\r\n"), std::string::npos)
      << Printable(output);
  EXPECT_TRUE(output.ends_with("Night Owl>q\r\n")) << Printable(output);
}

}  // namespace
}  // namespace kelvane::testing
