/*
 * Runs CheckColorFile on small boards and compares the listing it leaves in check.text and the
 * problems it adds. A case puts its colours into BoardFiles, builds the fixture from them and runs
 * the check, which needs no other check before it. The second test instead changes the files of a
 * finished board, to see which one is read when two names differ in case alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BoardCheckFixture.h"

namespace kelvane::testing {
namespace {

constexpr std::string_view kHeading = "COLORS.CHG: the colours, as the screen takes them\n";

// Each colour as the screen takes it, and the stops a run meets where it sets
// the colours: the screen's three at ApplyColors, the prompt's and the input's
// at the prompt.
TEST(CheckColorFile, ListsEachColourAsTheScreenTakesItAndWhereARunStops) {
  // From 16 up a colour blinks: 20 is 16 + 4, blinking red. A bright background loses its
  // brightness, so 9 shows as 9 - 8 = 1, blue. A fraction goes to the nearest whole number before
  // its range is judged: 7.5 is taken as 8, and 31.499998 as 31, which is still in range, though
  // its saved form 31.5 would come back as 32. Being out of range, such as 32 for the input or 16
  // for the border, is error 5; 40000 is over 32767, the most a signed 16-bit number holds, and is
  // error 6.
  const struct {
    std::string name;
    std::string colors;
    std::string listing;  // after the heading
    std::vector<std::string> problems;
  } cases[] = {
      {"the sample's colours",
       " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n",
       "  line 1, prompt: 14, yellow\n"
       "  line 2, input: 15, white\n"
       "  line 3, text: 7, light grey\n"
       "  line 4, border: 1, blue (a terminal has no border)\n"
       "  line 5, background: 1, blue\n",
       {}},
      {"a fraction, blinking, a bright background",
       " 20 \r\n 7.5 \r\n 7 \r\n 0 \r\n 9 \r\n",
       "  line 1, prompt: 20, red, blinking\n"
       "  line 2, input: 7.5, taken as 8, dark grey\n"
       "  line 3, text: 7, light grey\n"
       "  line 4, border: 0, black (a terminal has no border)\n"
       "  line 5, background: 9, light blue, shown as blue\n",
       {}},
      {"a border of 16",
       " 14 \r\n 15 \r\n 7 \r\n 16 \r\n 1 \r\n",
       "  line 1, prompt: 14, yellow\n"
       "  line 2, input: 15, white\n"
       "  line 3, text: 7, light grey\n"
       "  line 4, border: 16, not a colour the screen takes\n"
       "  line 5, background: 1, blue\n",
       {"COLORS.CHG:4: the border is outside the 0 to 15 that the screen takes, at every start; "
        "a run stops here: error 5 \"Illegal function call\""}},
      {"an input colour of 32, met at the prompt",
       " 14 \r\n 32 \r\n 7 \r\n 1 \r\n 1 \r\n",
       "  line 1, prompt: 14, yellow\n"
       "  line 2, input: 32, not a colour the screen takes\n"
       "  line 3, text: 7, light grey\n"
       "  line 4, border: 1, blue (a terminal has no border)\n"
       "  line 5, background: 1, blue\n",
       {"COLORS.CHG:2: the input colour is outside the 0 to 31 that the screen takes, at every "
        "start; a run stops here: error 5 \"Illegal function call\""}},
      {"a text colour too large for 16 bits",
       " 14 \r\n 15 \r\n 40000 \r\n 1 \r\n 1 \r\n",
       "  line 1, prompt: 14, yellow\n"
       "  line 2, input: 15, white\n"
       "  line 3, text: 40000, too large for a colour\n"
       "  line 4, border: 1, blue (a terminal has no border)\n"
       "  line 5, background: 1, blue\n",
       {"COLORS.CHG:3: the text colour is too large a number for a colour, at every start; a run "
        "stops here: error 6 \"Overflow\""}},
      {"four colours",
       " 14 \r\n 15 \r\n 7 \r\n 1 \r\n",
       "  line 1, prompt: 14, yellow\n"
       "  line 2, input: 15, white\n"
       "  line 3, text: 7, light grey\n"
       "  line 4, border: 1, blue (a terminal has no border)\n",
       {"COLORS.CHG:4: the file ends after 4 of its 5 colours; a run stops here: error 62 "
        "\"Input past end of file\""}},
      {"a colour that is no number",
       " 14 \r\nabc\r\n 7 \r\n 1 \r\n 1 \r\n",
       "  line 1, prompt: 14, yellow\n"
       "  line 2, input: 0, black\n"
       "  line 3, text: 7, light grey\n"
       "  line 4, border: 1, blue (a terminal has no border)\n"
       "  line 5, background: 1, blue\n",
       {"COLORS.CHG:2: warning: the input colour is \"abc\", not a number; a run reads it as 0, "
        "black, without a word"}},
      // Written by a save as 31.5, which a later start takes as 32.
      {"a colour a save would write out of range",
       " 31.499998 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n",
       "  line 1, prompt: 31.499998, taken as 31, white, blinking\n"
       "  line 2, input: 15, white\n"
       "  line 3, text: 7, light grey\n"
       "  line 4, border: 1, blue (a terminal has no border)\n"
       "  line 5, background: 1, blue\n",
       {"COLORS.CHG:1: warning: the prompt colour would be saved as 31.5, which reads back "
        "outside the 0 to 31 that the screen takes; the colour editor refuses to save while it "
        "stands"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    BoardFiles files;
    // The colours have to be set before the fixture is built from these files. A new fixture for
    // each case keeps listings and problems from carrying over.
    files.colors = test.colors;
    BoardCheckFixture f(files);
    CheckColorFile(f.check);
    EXPECT_EQ(f.check.text, std::string(kHeading) + test.listing);
    EXPECT_EQ(f.ProblemLines(), test.problems);
  }
}

// Names that differ in letter case only are one name to a run: the check says
// which of the files a run reads, and that a save writes there too.
TEST(CheckColorFile, SaysWhichOfTwoFilesARunReadsAndSavesIn) {
  BoardCheckFixture f;
  // The exact name has to go, or it would be a third file answering to COLORS.CHG. The two files
  // written next need a file system that tells case apart; elsewhere the second would overwrite
  // the first.
  f.board.RemoveFile("COLORS.CHG");
  f.board.WriteFile("COLORS.chg", " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
  f.board.WriteFile("colors.chg", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n");
  CheckColorFile(f.check);
  // The problem stands under the name a run asks for, not under either file's own name, and has no
  // line number because it concerns the file as a whole.
  EXPECT_EQ(f.ProblemLines(),
            (std::vector<std::string>{
                "COLORS.CHG: warning: 2 files answer to this name (COLORS.chg, colors.chg); a run "
                "reads COLORS.chg and saves the colours there; remove the others"}));
  // The two files differ in each colour, so a prompt of 14 can only come from COLORS.chg;
  // colors.chg would give 1, blue.
  EXPECT_NE(f.check.text.find("line 1, prompt: 14, yellow"), std::string::npos)
      << "the colours of the file a run reads";
}

}  // namespace
}  // namespace kelvane::testing
