/*
 * Runs CheckUtilityList on different contents of extfiles.cnf, or with the file absent, and
 * compares the menu listing and the problem lines exactly. Listing builds the expected menu from
 * the fields a run would read, which need not match the lines of the file: a comma makes two
 * fields of one line, and a lone LF joins two lines.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/BoardCheckFixture.h"

namespace kelvane::testing {
namespace {

// Takes at most ten entries into account; an eleventh would be left out without notice.
std::string Listing(const std::vector<std::string>& entries) {
  std::string text = "extfiles.cnf: the utility menu, as E shows and runs it\n";
  for (int number = 1; number <= 10; ++number) {
    const auto index = static_cast<std::size_t>(number - 1);
    // The menu has ten rows however few entries there are. With one entry "a" the rows are "
    // 1:a", then "  2:" to "  10:" with nothing after the colon.
    text +=
        "  " + std::to_string(number) + ":" + (index < entries.size() ? entries[index] : "") + "\n";
  }
  return text;
}

TEST(CheckUtilityList, ListsTheMenuAsARunReadsItAndItsProblems) {
  const struct {
    std::string name;
    std::optional<std::string> extfiles;  // nullopt: no such file
    std::string text;
    std::vector<std::string> problems;
  } cases[] = {
      {"three lines",
       "echo one\r\necho two\r\necho three\r\n",
       Listing({"echo one", "echo two", "echo three"}),
       {}},
      {"twelve lines: the last two are never read",
       "u1\r\nu2\r\nu3\r\nu4\r\nu5\r\nu6\r\nu7\r\nu8\r\nu9\r\nu10\r\nu11\r\nu12\r\n",
       Listing({"u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9", "u10"}),
       {}},
      {"empty", "", Listing({}), {}},
      {"missing",
       std::nullopt,
       "extfiles.cnf: the utility menu, as E shows and runs it\n  (not read)\n",
       {"extfiles.cnf: the file is missing; a run stops here: error 53 \"File not found\""}},
      {"blanks after the last line end",
       "a\r\n   ",
       Listing({"a"}),
       {"extfiles.cnf:2: only blanks follow the last line end: the end test finds more to read, "
        "the read finds no utility; a run stops here: error 62 \"Input past end of file\""}},
      {"a comma outside quotes",
       "a,b\r\n\"c,d\"\r\n",
       Listing({"a", "b", "c,d"}),
       {"extfiles.cnf:1: warning: a comma outside double quotes cuts this line: utility 1 ends "
        "at the comma and the rest is read as utility 2; put the line in double quotes to keep "
        "it whole"}},
      // The field reader drops a LF that no CR is before: the two lines are one field.
      {"LF alone",
       "one\ntwo\n",
       Listing({"onetwo"}),
       {"extfiles.cnf:1: warning: this line ends with LF alone, not CR LF (2 lines do); a run "
        "does not end a line there and reads on into the next one"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    BoardCheckFixture f;
    // The fixture's board has an extfiles.cnf of its own, so the missing case has to remove it. An
    // empty string is different from nullopt: it writes a file of no bytes, which gives an empty
    // menu and no problem.
    if (test.extfiles) {
      f.board.WriteFile("extfiles.cnf", *test.extfiles);
    } else {
      f.board.RemoveFile("extfiles.cnf");
    }
    CheckUtilityList(f.check);
    EXPECT_EQ(f.check.text, test.text);
    EXPECT_EQ(f.ProblemLines(), test.problems);
  }
}

}  // namespace
}  // namespace kelvane::testing
