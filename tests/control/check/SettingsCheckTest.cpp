/*
 * Tests the listing CheckSettings makes of kelvane.cnf and the problems it finds there. Settings
 * builds a file of seven lines and Listing the text expected for them; a case then adds how the
 * start goes on and what B and T run. When the file is missing or ends early, the listing stops at
 * what was read and those closing lines are left out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BoardCheckFixture.h"

namespace kelvane::testing {
namespace {

std::string Settings(const std::string& colorSwitch, const std::string& bbsArgument,
                     const std::string& afterBbs, const std::string& editor) {
  return colorSwitch + "\r\nCOM1\r\n38400\r\n" + bbsArgument + "\r\nANSI\r\n" + afterBbs + "\r\n" +
         editor + "\r\n";
}

std::string Listing(const std::string& colorSwitch, const std::string& bbsArgument,
                    const std::string& afterBbs, const std::string& editor) {
  return "kelvane.cnf: the settings\n"
         "  line 1, the colour switch: " +
         colorSwitch +
         "\n"
         "  line 2, setting 2: COM1 (not used)\n"
         "  line 3, setting 3: 38400 (not used)\n"
         "  line 4, the BBS argument: " +
         bbsArgument +
         "\n"
         "  line 5, setting 5: ANSI (not used)\n"
         "  line 6, the after-BBS command: " +
         afterBbs +
         "\n"
         "  line 7, the editor command: " +
         editor + "\n";
}

// After the seven lines: how the start goes on, and what B and T run, made
// from the settings as a run makes them.
TEST(CheckSettings, ListsEachSettingThenTheStartAndTheCommandsItMakes) {
  // The argument alone fits into the 32767 bytes of a text, but "go " before it makes 32769.
  const std::string longArgument(32766, 'x');
  const struct {
    std::string name;
    std::string kelvane;
    std::string text;
    std::vector<std::string> problems;
  } cases[] = {
      {"YES",
       Settings("YES", "NIGHTOWL", "echo after", "edit UTILS.CNF"),
       Listing("YES", "NIGHTOWL", "echo after", "edit UTILS.CNF") +
           "  at the start: the main screen\n"
           "  B runs: \"go NIGHTOWL\", then \"echo after\", then \"go kelvane\"\n"
           "  T runs: \"edit UTILS.CNF\"\n",
       {}},
      {"NO, empty commands",
       Settings("NO", "", "", ""),
       Listing("NO", "", "", "") +
           "  at the start: the editor command, then the main screen\n"
           "  B runs: \"go \", then the interpreter on its own (an empty command), then "
           "\"go kelvane\"\n"
           "  T runs: the interpreter on its own (an empty command)\n",
       {}},
      {"neither YES nor NO",
       Settings("yes", "B", "after", "edit"),
       Listing("yes", "B", "after", "edit") +
           "  at the start: neither YES nor NO: the run ends\n"
           "  B runs: \"go B\", then \"after\", then \"go kelvane\"\n"
           "  T runs: \"edit\"\n",
       {"kelvane.cnf:1: the colour switch is \"yes\", neither YES nor NO; a run stops here: "
        "\"Line 1 (Color config) is unrecognizable!\" \"Please do-over!\", status 1"}},
      {"a BBS argument too long for its command line",
       Settings("YES", longArgument, "a", "e"),
       Listing("YES", longArgument, "a", "e") +
           "  at the start: the main screen\n"
           "  B runs: nothing: its first line is too long to be made\n"
           "  T runs: \"e\"\n",
       {}},
      {"three settings",
       "YES\r\nCOM1\r\n38400\r\n",
       "kelvane.cnf: the settings\n"
       "  line 1, the colour switch: YES\n"
       "  line 2, setting 2: COM1 (not used)\n"
       "  line 3, setting 3: 38400 (not used)\n",
       {"kelvane.cnf:3: the file ends after 3 of its 7 settings; a run stops here: error 62 "
        "\"Input past end of file\""}},
      {"a comma outside quotes",
       Settings("YES", "NIGHT,OWL", "after", "edit"),
       "kelvane.cnf: the settings\n"
       "  line 1, the colour switch: YES\n"
       "  line 2, setting 2: COM1 (not used)\n"
       "  line 3, setting 3: 38400 (not used)\n"
       "  line 4, the BBS argument: NIGHT\n"
       "  line 4, setting 5: OWL (not used)\n"
       "  line 5, the after-BBS command: ANSI\n"
       "  line 6, the editor command: after\n"
       "  at the start: the main screen\n"
       "  B runs: \"go NIGHT\", then \"ANSI\", then \"go kelvane\"\n"
       "  T runs: \"after\"\n",
       {"kelvane.cnf:4: warning: a comma outside double quotes cuts this line: the BBS argument "
        "ends at the comma and the rest is read as setting 5; put the line in double quotes to "
        "keep it whole"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    BoardFiles files;
    files.kelvane = test.kelvane;
    BoardCheckFixture f(files);
    CheckSettings(f.check);
    EXPECT_EQ(f.check.text, test.text);
    EXPECT_EQ(f.ProblemLines(), test.problems);
  }
}

TEST(CheckSettings, SaysAMissingFileIsNotRead) {
  BoardCheckFixture f;
  f.board.RemoveFile("kelvane.cnf");
  CheckSettings(f.check);
  // The heading is written even when nothing could be read, with "(not read)" in place of the
  // settings, so the report still accounts for the file.
  EXPECT_EQ(f.check.text, "kelvane.cnf: the settings\n  (not read)\n");
  EXPECT_EQ(
      f.ProblemLines(),
      (std::vector<std::string>{
          "kelvane.cnf: the file is missing; a run stops here: error 53 \"File not found\""}));
}

}  // namespace
}  // namespace kelvane::testing
