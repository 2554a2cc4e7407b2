// The control program as a whole, in the test's own process: how a stop names
// the step that failed.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kelvane::testing
