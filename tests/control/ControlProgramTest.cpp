// The control program as a whole, in the test's own process: how a stop names
// the step that failed.
#include <gtest/gtest.h>

#include <string>

#include "control/ControlProgram.h"
#include "support/ControlCases.h"
#include "support/ControlFixture.h"
#include "support/ControlTexts.h"

namespace kelvane::testing {
namespace {

TEST(RunControlProgram, StopsAtAMissingOrShortFileWithItsErrorAndLocation) {
  for (const FileStopCase& test : FileStopCases()) {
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

// An entry point that a command row or the run's table forgot would end the
// run on an assertion the first time it is entered.
TEST(StepsOf, GivesEveryEntryPointButTheEndsItsSteps) {
  for (auto number = static_cast<std::uint16_t>(EntryPoint::kStartUp);
       number <= static_cast<std::uint16_t>(EntryPoint::kEndRefused); ++number) {
    const auto entry = static_cast<EntryPoint>(number);
    SCOPED_TRACE("entry point " + std::to_string(number));
    const bool isEnd = entry == EntryPoint::kEnd || entry == EntryPoint::kEndRefused;
    EXPECT_EQ(StepsOf(entry) == nullptr, isEnd);
  }
}

}  // namespace
}  // namespace kelvane::testing
