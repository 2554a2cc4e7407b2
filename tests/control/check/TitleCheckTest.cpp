/*
 * Runs CheckTitle over boards that differ only in the bytes of UTILS.CNF and compares the listing
 * and the problem lines exactly. Each case builds its own BoardCheckFixture from a BoardFiles, so
 * no text or problem carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BoardCheckFixture.h"

namespace kelvane::testing {
namespace {

TEST(CheckTitle, ShowsTheTitleInThePromptARunMakesAndItsProblems) {
  // One byte too many. The prompt puts 20 bytes before the title: 8 for the time, 10 for the date
  // and a colon after each. 20 + 32748 = 32768, one over the 32767 a text holds.
  const std::string longTitle(32767 - 19, 'T');
  const struct {
    std::string name;
    std::string utils;
    std::string text;
    std::vector<std::string> problems;
  } cases[] = {
      {"a title",
       "Night Owl\r\n",
       "UTILS.CNF: the title\n  line 1: Night Owl (the prompt: hh:mm:ss:mm-dd-yyyy:Night Owl>)\n",
       {}},
      {"the first field alone",
       "  Night Owl , BBS\r\nmore\r\n",
       "UTILS.CNF: the title\n  line 1: Night Owl (the prompt: hh:mm:ss:mm-dd-yyyy:Night Owl>)\n",
       {"UTILS.CNF:1: warning: a comma outside double quotes cuts this line: the title ends at "
        "the comma and the rest is never read; put the line in double quotes to keep it whole"}},
      {"empty",
       "",
       "UTILS.CNF: the title\n",
       {"UTILS.CNF: the file holds no title; a run stops here: error 62 \"Input past end of "
        "file\""}},
      {"too long for the prompt line",
       longTitle + "\r\n",
       "UTILS.CNF: the title\n  line 1: " + longTitle +
           " (the prompt: hh:mm:ss:mm-dd-yyyy:" + longTitle + ">)\n",
       {"UTILS.CNF:1: the title is 32748 bytes: with the time and the date before it, the "
        "prompt line passes the 32767 bytes of a text; a run stops here: error 5 \"Illegal "
        "function call\""}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    BoardFiles files;
    files.utils = test.utils;
    BoardCheckFixture f(files);
    // The check leaves both results in the fixture: the listing in check.text and the problems
    // behind ProblemLines.
    CheckTitle(f.check);
    EXPECT_EQ(f.check.text, test.text);
    EXPECT_EQ(f.ProblemLines(), test.problems);
  }
}

}  // namespace
}  // namespace kelvane::testing
