/*
 * Checks the command line parser and the usage text from the outside, through what they return.
 * One test runs a table of argument lists through ParseCommandLine, has Outcome turn each result
 * into one short string, and compares that with the string in the table. The other reads the usage
 * text line by line and holds it to a terminal's width. The cases share no state, so a row can be
 * added or moved without touching the others.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

namespace kelvane {
namespace {

// What a parse gave, in a few words: the options set, or the fault.
std::string Outcome(const ParsedCommandLine& parsed) {
  // A fault hides the options: for "--log=file" with "-Vx" the outcome is only the error, so the
  // table says nothing about what options hold after one.
  if (!parsed.error.empty()) return "error: " + parsed.error;
  const CommandLine& options = parsed.options;
  // Each part is added with a blank in front, in the fixed order of the lines below and not in the
  // order given: "--syslog --log console.log" shows as "log=console.log syslog".
  std::string text;
  if (options.help) text += " help";
  if (options.version) text += " version";
  if (options.check) text += " check";
  if (options.setup) text += " setup";
  // The sets keep the order they have in the options. The brackets mark where each one ends, so an
  // empty value ("set[title=]") and a second equals sign ("set[title=A=B]") stay visible.
  for (const std::string& set : options.sets) text += " set[" + set + "]";
  if (options.repair) text += " repair";
  if (options.logFile) text += " log=" + *options.logFile;
  if (options.systemLog) text += " syslog";
  // Shown only when a character set was chosen. The last branch takes whatever is neither of the
  // first two, so a new GlyphSet value needs a branch of its own or it would show as ascii.
  if (options.glyphs) {
    text += *options.glyphs == GlyphSet::kUtf8    ? " utf8"
            : *options.glyphs == GlyphSet::kCp437 ? " cp437"
                                                  : " ascii";
  }
  // Three states: no choice shows nothing, a choice of false shows "16". Testing only the value
  // would lose the difference between "--colors=16" and no option.
  if (options.trueColor) text += *options.trueColor ? " 24bit" : " 16";
  if (options.boardDirectory) text += " board=" + *options.boardDirectory;
  // The first part's leading blank is cut off: " help version" becomes "help version". With no
  // part there is nothing to cut, and substr(1) on an empty string would throw, hence "run".
  return text.empty() ? "run" : text.substr(1);
}

TEST(ParseCommandLine, TakesEachOptionInEveryFormAndNamesWhatIsWrong) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string outcome;
  } cases[] = {
      {{}, "run"},
      {{"-h"}, "help"},
      {{"--help"}, "help"},
      {{"-V"}, "version"},
      {{"--version"}, "version"},
      {{"-hV"}, "help version"},
      {{"-d", "board"}, "board=board"},
      {{"-dboard"}, "board=board"},
      {{"--board", "board"}, "board=board"},
      {{"--board=board"}, "board=board"},
      {{"-d", "first", "--board=second"}, "board=second"},
      // As with getopt, the argument after an option that needs one is its
      // value, whatever it looks like.
      {{"-d", "-h"}, "board=-h"},
      {{"--board"}, "error: option '--board' needs a directory"},
      {{"--board="}, "error: option '--board' needs a directory"},
      {{"-d"}, "error: option '-d' needs a directory"},
      {{"--help=yes"}, "error: option '--help' takes no value"},
      {{"--bogus"}, "error: unknown option '--bogus'"},
      {{"--bogus=1"}, "error: unknown option '--bogus'"},
      // A long option may be shortened to any prefix that names it alone.
      {{"--hel"}, "help"},
      {{"--b", "board"}, "board=board"},
      {{"--bo=board"}, "board=board"},
      {{"--che"}, "check"},
      {{"--co=16"}, "16"},
      {{"--hel=yes"}, "error: option '--help' takes no value"},
      {{"--bo"}, "error: option '--board' needs a directory"},
      {{"--c"}, "error: option '--c' is ambiguous (--check, --charset, --colors)"},
      {{"--ch=x"}, "error: option '--ch' is ambiguous (--check, --charset)"},
      {{"--helpful"}, "error: unknown option '--helpful'"},
      {{"-x"}, "error: unknown option '-x'"},
      {{"-hx"}, "error: unknown option '-x'"},
      {{"-xh"}, "error: unknown option '-x'"},
      {{"--log=file", "-Vx"}, "error: unknown option '-x'"},
      {{"-hd"}, "error: option '-d' needs a directory"},
      {{"-hdboard"}, "help board=board"},
      {{"-d", ""}, "error: option '-d' needs a directory"},
      {{"--board", ""}, "error: option '--board' needs a directory"},
      {{"board"}, "error: unexpected argument 'board'"},
      {{"-"}, "error: unexpected argument '-'"},
      {{"--", "-h"}, "error: unexpected argument '-h'"},
      {{"--check"}, "check"},
      {{"--check", "board"}, "check board=board"},
      {{"--check=board"}, "check board=board"},
      // An option after --check is not its directory.
      {{"--check", "-d", "board"}, "check board=board"},
      {{"--check="}, "error: option '--check' needs a directory"},
      {{"--check", "a", "b"}, "error: unexpected argument 'b'"},
      {{"--check=a", "b"}, "error: unexpected argument 'b'"},
      // Options and operands in any order; "--" ends the options.
      {{"board", "--check"}, "check board=board"},
      {{"board", "-h"}, "error: unexpected argument 'board'"},
      {{"--check", "--", "-h"}, "check board=-h"},
      // Whichever of -d and the DIR of --check comes last names the board.
      {{"-d", "first", "--check", "second"}, "check board=second"},
      {{"--check", "first", "-d", "second"}, "check board=second"},
      {{"first", "--check", "--board=second"}, "check board=second"},
      {{"--log", "console.log"}, "log=console.log"},
      {{"--log=console.log", "-h"}, "help log=console.log"},
      {{"--log"}, "error: option '--log' needs a file"},
      {{"--syslog", "--log", "console.log"}, "log=console.log syslog"},
      {{"--syslog=yes"}, "error: option '--syslog' takes no value"},
      {{"--charset=utf8"}, "utf8"},
      {{"--charset", "cp437"}, "cp437"},
      {{"--charset=cp437", "--charset=ascii"}, "ascii"},
      {{"--charset=latin1"},
       "error: unknown character set 'latin1' for --charset (utf8, cp437 or ascii)"},
      {{"--charset"}, "error: option '--charset' needs a character set"},
      {{"--colors=24bit"}, "24bit"},
      {{"--colors", "16"}, "16"},
      {{"--colors=256"}, "error: unknown colour mode '256' for --colors (24bit or 16)"},
      {{"--setup"}, "setup"},
      {{"--setup", "board"}, "setup board=board"},
      {{"--setup=board", "--set", "title=A=B", "--set=setting.1=NO"},
       "setup set[title=A=B] set[setting.1=NO] board=board"},
      {{"--setup", "board", "--repair"}, "setup repair board=board"},
      {{"--setup", "--set", "title="}, "setup set[title=]"},
      {{"--setup", "--set", "title"}, "error: option '--set' needs KEY=VALUE, not 'title'"},
      {{"--setup", "--set"}, "error: option '--set' needs KEY=VALUE"},
      {{"--set", "title=x"}, "error: option '--set' goes with --setup"},
      {{"--repair"}, "error: option '--repair' goes with --setup"},
      {{"--setup", "--check"}, "error: --check and --setup do not go together"},
      {{"--setup", "a", "b"}, "error: unexpected argument 'b'"},
      {{"--s"}, "error: option '--s' is ambiguous (--syslog, --setup, --set)"},
      // A fault is reported even where --help would end the program anyway.
      {{"--bogus", "--help"}, "error: unknown option '--bogus'"},
  };
  // The whole string is compared, so an option set by mistake fails a row just as a missing one
  // does.
  for (const auto& test : cases) {
    std::string shown;
    // Brackets around each argument keep an empty one visible in a failure message: "-d" with an
    // empty value reads "[-d][]".
    for (std::string_view argument : test.arguments) shown += "[" + std::string(argument) + "]";
    SCOPED_TRACE(shown);
    // EXPECT and not ASSERT, so one failing row does not keep the later ones from running.
    EXPECT_EQ(Outcome(ParseCommandLine(test.arguments)), test.outcome);
  }
}

TEST(UsageText, FitsEightyColumnsAndEndsWithANewLine) {
  const std::string usage = UsageText();
  // Must stop the test here, as back() on an empty string is undefined.
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(usage.back(), '\n');
  std::istringstream lines(usage);
  std::string line;
  // getline drops the newline, so a line of exactly 80 characters still passes.
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    EXPECT_LE(line.size(), 80u);
    // A tab counts as one character in size() but can move several columns, so the width check
    // above holds only without tabs.
    EXPECT_EQ(line.find('\t'), std::string::npos);
  }
}

}  // namespace
}  // namespace kelvane
