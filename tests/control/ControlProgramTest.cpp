// The control program as a whole, in the test's own process: how a stop names
// the step that failed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/ControlFixture.h"
#include "support/ControlTexts.h"

namespace kelvane::testing {
namespace {

// A missing file stops the program with error 53 where it is opened, a file
// with too few fields with error 62 at the read that finds nothing; the exit
// status is the error number and the location names the failing step.
TEST(RunControlProgram, StopsAtAMissingOrShortFileWithItsErrorAndLocation) {
  struct Case {
    std::string name;
    std::string file;
    std::optional<std::string> contents;  // nullopt: the file is missing
    std::string before;                   // what is written before the report
    std::string message;
    std::string location;
    int exitStatus;
  } const cases[] = {
      {"no utility list", "extfiles.cnf", std::nullopt, "", "File not found", "0001:0003", 53},
      {"no settings", "kelvane.cnf", std::nullopt, std::string(kBanner), "File not found",
       "0001:000D", 53},
      {"no colour file", "COLORS.CHG", std::nullopt, std::string(kBanner), "File not found",
       "0003:0001", 53},
      {"no title file", "UTILS.CNF", std::nullopt, std::string(kBanner), "File not found",
       "0005:0001", 53},
      {"utility list ending in blanks", "extfiles.cnf", "a\r\n   ", "", "Input past end of file",
       "0001:0005", 62},
      {"three settings", "kelvane.cnf", "YES\r\nCOM1\r\n38400\r\n", std::string(kBanner),
       "Input past end of file", "0001:0011", 62},
      {"four colours", "COLORS.CHG", " 14 \r\n 15 \r\n 7 \r\n 1 \r\n", std::string(kBanner),
       "Input past end of file", "0003:0006", 62},
      {"empty title file", "UTILS.CNF", "", std::string(kBanner), "Input past end of file",
       "0005:0002", 62},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ControlFixture f;
    if (test.contents) {
      f.board.WriteFile(test.file, *test.contents);
    } else {
      f.board.RemoveFile(test.file);
    }
    EXPECT_EQ(f.Run("q\r"), test.exitStatus);
    EXPECT_EQ(f.output.bytes, test.before + StopReport(test.message, test.location));
  }
}

}  // namespace
}  // namespace kelvane::testing
