/*
 * Checks the functions that judge single values of a board (command lines, the BBS argument, the
 * colour switch, colours and the title) without running a whole board check. Each returns its
 * findings as ValueProblem objects, which the tests compare by their text, by ProblemSentence, or
 * by effect, stage and exit status. The answers about programs come from a BoardCheckHost passed
 * in, so the results don't depend on what is installed on the machine. The cases sit close to each
 * limit, on both sides where it matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "control/BoardColors.h"
#include "control/check/ValueChecks.h"
#include "support/BoardCheckFixture.h"

namespace kelvane {
namespace {

// Finds a path for whatever program is asked for, so no warning about a missing program mixes with
// the warnings under test.
BoardCheckHost HostFindingEverything() {
  return {[](std::string_view bytes) { return std::string(bytes); },
          [](std::string_view name) -> std::optional<std::string> {
            return "/usr/bin/" + std::string(name);
          },
          [](const std::string&) { return true; },
          {}};
}

// Which of the DOS warnings a command line gets: drive, backslash path, DOS program.
std::string DosWarnings(const std::string& command) {
  // The words are added in a fixed order for each problem, each with a blank after it, which is
  // why the expected strings end in a blank. A warning given twice would show up as a repeated
  // word.
  std::string found;
  for (const ValueProblem& problem :
       CommandLineProblems(command, "utility 1", HostFindingEverything(), false)) {
    // A DOS form in a command is a warning and no more: a run has to go on after it.
    EXPECT_EQ(problem.effect, Effect::kGoesOn) << problem.what;
    if (problem.what.find("DOS drive") != std::string::npos) found += "drive ";
    if (problem.what.find("backslashes") != std::string::npos) found += "backslash ";
    if (problem.what.find("a DOS program") != std::string::npos) found += "program ";
  }
  return found;
}

TEST(CommandLineProblems, WarnsOfWhatRanUnderDosAndNotOfShellEscapes) {
  const struct {
    std::string command;
    std::string warnings;
  } cases[] = {
      {"C:\\PKZIP\\PKZIP.EXE -v", "drive backslash program "},
      {"PKZIP.EXE -v", "program "},
      {"pkzip.exe -v", "program "},
      {"COMMAND.COM /C DIR", "program "},
      {"RUNBBS.BAT", "program "},
      {"C:", "drive "},
      {"cd D:\\BBS", "drive backslash "},
      {"copy NODES\\NODE1.DAT x", "backslash "},
      {"BBS\\MAIL\\EXPORT", "backslash "},
      {"zip -v", ""},
      {"ping example.com", ""},
      {"find . -name \\*.c", ""},
      {"echo a\\ b", ""},
      {"sed s/a\\n/b/ file", ""},
      {"grep -P \\d+ file", ""},
      {"echo \"C:\\PKZIP\\PKZIP.EXE\"", ""},
      {"scp host:file .", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.command);
    EXPECT_EQ(DosWarnings(test.command), test.warnings);
  }
}

TEST(ColorTextProblem, WarnsOfAColourThatIsNotWhollyANumber) {
  const struct {
    std::string text;
    std::string what;  // empty: no warning
  } cases[] = {
      {"14", ""},
      {" 7 ", ""},
      {"&HF", ""},
      {"7.5", ""},
      {"abc",
       "the text colour is \"abc\", not a number; a run reads it as 0, black, without a word"},
      {"15abc",
       "the text colour is \"15abc\", not a number; a run reads it as 15, white, without a word"},
      {"", "the text colour is empty; a run reads it as 0, black, without a word"},
      {"&H", "the text colour is \"&H\", not a number; a run reads it as 0, black, without a word"},
  };
  // What a run reads is the leading number: "15abc" gives 15, and text with no number at the front
  // gives 0. A fraction such as "7.5" is wholly a number and gets no warning.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    const std::optional<ValueProblem> problem =
        ColorTextProblem(kTextColor, test.text, HostFindingEverything());
    // No problem is compared as an empty text, so a case with an empty "what" fails if any warning
    // is given.
    EXPECT_EQ(problem ? problem->what : "", test.what);
  }
}

std::vector<std::string> Sentences(const std::vector<ValueProblem>& problems) {
  std::vector<std::string> sentences;
  for (const ValueProblem& problem : problems) sentences.push_back(ProblemSentence(problem));
  return sentences;
}

TEST(CommandLineProblems, StopsAtALineOverTheLengthOfACommandWhereItRuns) {
  testing::BoardCheckFixture f;
  // "echo " is 5 characters, and 5 + 120 = 125, one more than the 124 allowed.
  const std::string command = "echo " + std::string(120, 'x');
  EXPECT_EQ(Sentences(CommandLineProblems(command, "utility 1", f.host, false)),
            (std::vector<std::string>{"utility 1 is 125 characters, over the 124 of a command "
                                      "line; a run stops when it runs it: error 5 \"Illegal "
                                      "function call\""}));
  // The last argument says that the command runs at the start. The same line then stops the start
  // itself, where with false it stops the run only when the command is run.
  const std::vector<ValueProblem> atStart = CommandLineProblems(command, "x", f.host, true);
  ASSERT_EQ(atStart.size(), 1u);
  EXPECT_EQ(atStart[0].effect, Effect::kStopsAtStart);
  EXPECT_EQ(atStart[0].stage, RunStage::kEditorAtStart);
}

TEST(BbsArgumentProblems, ChecksTheLineBMakesFromTheArgument) {
  // The fixture is given "echo" as its only program, so "go", which the BBS command begins with,
  // is not found.
  testing::BoardCheckFixture f({}, {"echo"});
  EXPECT_EQ(Sentences(BbsArgumentProblems("NIGHTOWL", f.host)),
            (std::vector<std::string>{"warning: \"go\", the program of the BBS command, is not "
                                      "found on PATH; the interpreter may still run it"}));
  // The limit applies to the whole line: "go " adds 3 bytes, and 3 + 32765 = 32768, one over. Only
  // the error is reported then, without the warning that "go" is missing.
  EXPECT_EQ(Sentences(BbsArgumentProblems(std::string(32765, 'x'), f.host)),
            (std::vector<std::string>{"the BBS command would pass the 32,767 bytes of a text; a "
                                      "run stops when it runs it: error 5 \"Illegal function "
                                      "call\""}));
}

TEST(ColorSwitchProblem, RefusesAllButYesAndNoAsTheyStand) {
  testing::BoardCheckFixture f;
  // The comparison is exact: case counts, and an empty value is refused like any other.
  for (const std::string accepted : {"YES", "NO"}) {
    EXPECT_EQ(ColorSwitchProblem(accepted, f.host), std::nullopt) << accepted;
  }
  for (const std::string refused : {"yes", "No", "", "YES!"}) {
    SCOPED_TRACE(refused);
    const std::optional<ValueProblem> problem = ColorSwitchProblem(refused, f.host);
    // ASSERT rather than EXPECT, because the lines below read through the optional.
    ASSERT_TRUE(problem);
    EXPECT_EQ(ProblemSentence(*problem),
              "the colour switch is \"" + refused +
                  "\", neither YES nor NO; a run stops here: \"Line 1 (Color config) is "
                  "unrecognizable!\" \"Please do-over!\", status 1");
    EXPECT_EQ(problem->exitStatus, 1);
  }
}

TEST(ColorDescription, NamesTheColourTheScreenShows) {
  const struct {
    std::size_t field;
    float value;
    std::string description;
  } cases[] = {
      {kTextColor, 7.0f, "7, light grey"},
      {kTextColor, 7.5f, "7.5, taken as 8, dark grey"},
      {kPromptColor, 30.0f, "30, yellow, blinking"},
      {kBackgroundColor, 12.0f, "12, light red, shown as red"},
      {kBorderColor, 2.0f, "2, green (a terminal has no border)"},
      {kBorderColor, 16.0f, "16, not a colour the screen takes"},
      {kInputColor, -1.0f, "-1, not a colour the screen takes"},
      {kInputColor, 40000.0f, "40000, too large for a colour"},
  };
  // The rows show the steps from number to name: 7.5 is taken as 8, 30 is 14 (yellow) plus 16 for
  // blinking, and a background of 12 is shown as 12 - 8 = 4, red. Numbers below 0, a border of 16
  // and values too large get a sentence in place of a name.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.description);
    EXPECT_EQ(ColorDescription(test.field, test.value), test.description);
  }
}

TEST(TitleProblem, WarnsOfAPromptWiderThanAUsualScreenAndStopsAtOneTooLong) {
  EXPECT_EQ(TitleProblem("Night Owl"), std::nullopt);
  // 18 for the clock, two colons, the mark and the reply's first letter.
  EXPECT_EQ(TitleProblem(std::string(58, 'T')), std::nullopt);
  // One character more than the title above: 18 + 2 + 1 + 1 + 59 = 81 columns, where 58 fills the
  // 80 exactly.
  const std::optional<ValueProblem> wide = TitleProblem(std::string(59, 'T'));
  ASSERT_TRUE(wide);
  EXPECT_EQ(ProblemSentence(*wide),
            "warning: the title is 59 characters: with the time and the date before it the "
            "prompt and its reply take 81 columns, more than the 80 of a usual screen, and run "
            "on into the rows below");
  // 20 bytes of time, date and colons plus 32748 make 32768, past the 32767 of a text, so the
  // warning turns into a stop with status 5.
  const std::optional<ValueProblem> tooLong = TitleProblem(std::string(32748, 'T'));
  ASSERT_TRUE(tooLong);
  EXPECT_EQ(tooLong->effect, Effect::kStopsAtStart);
  EXPECT_EQ(tooLong->exitStatus, 5);
  // 20 + 32747 = 32767 just fits. The title is still far wider than a screen, so there is a
  // problem to read through the optional, but only a warning.
  EXPECT_EQ(TitleProblem(std::string(32747, 'T'))->effect, Effect::kGoesOn)
      << "the longest title a prompt line holds";
}

}  // namespace
}  // namespace kelvane
