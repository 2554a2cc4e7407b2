#include <gtest/gtest.h>

#include <string>

#include "control/check/BoardCheck.h"
#include "support/BoardCheckFixture.h"

namespace kelvane::testing {
namespace {

// The whole report: each file as a run reads it, the interpreter, the
// problems in the order a run meets them, and the one line on how a run goes.
TEST(CheckBoard, ReportsEveryFileThenTheProblemsInRunOrderThenTheRun) {
  BoardFiles files;
  files.extfiles = "none1\r\n";
  files.colors = " 14 \r\n 15 \r\n 7 \r\n 16 \r\n 1 \r\n";
  BoardCheckFixture f(files);
  const BoardCheckReport report = CheckBoard(f.files, f.host);
  EXPECT_EQ(report.text,
            "extfiles.cnf: the utility menu, as E shows and runs it\n"
            "  1:none1\n  2:\n  3:\n  4:\n  5:\n  6:\n  7:\n  8:\n  9:\n  10:\n"
            "kelvane.cnf: the settings\n"
            "  line 1, the colour switch: YES\n"
            "  line 2, setting 2: COM1 (not used)\n"
            "  line 3, setting 3: 38400 (not used)\n"
            "  line 4, the BBS argument: NIGHTOWL\n"
            "  line 5, setting 5: ANSI (not used)\n"
            "  line 6, the after-BBS command: echo after\n"
            "  line 7, the editor command: edit UTILS.CNF\n"
            "  at the start: the main screen\n"
            "  B runs: \"go NIGHTOWL\", then \"echo after\", then \"go kelvane\"\n"
            "  T runs: \"edit UTILS.CNF\"\n"
            "COLORS.CHG: the colours, as the screen takes them\n"
            "  line 1, prompt: 14, yellow\n"
            "  line 2, input: 15, white\n"
            "  line 3, text: 7, light grey\n"
            "  line 4, border: 16, not a colour the screen takes\n"
            "  line 5, background: 1, blue\n"
            "UTILS.CNF: the title\n"
            "  line 1: Night Owl (the prompt: hh:mm:ss:mm-dd-yyyy:Night Owl>)\n"
            "Commands run through the interpreter /bin/sh\n"
            "Problems:\n"
            "COLORS.CHG:4: the border is outside the 0 to 15 that the screen takes, at every "
            "start; a run stops here: error 5 \"Illegal function call\"\n"
            "extfiles.cnf:1: warning: \"none1\", the program of utility 1, is not found on PATH; "
            "the interpreter may still run it\n"
            "A run stops at COLORS.CHG:4 (exit status 5).\n");
  EXPECT_EQ(report.exitStatus, 1);
}

// The board's bytes reach the report as the host shows them, as the screen
// would show them; the check's own words do not.
TEST(CheckBoard, ShowsTheBoardsTextThroughTheHost) {
  BoardFiles files;
  files.utils = "Night\xB0Owl\r\n";
  BoardCheckFixture f(files);
  f.host.shown = [](std::string_view bytes) {
    std::string shown;
    for (const char byte : bytes)
      shown += byte == '\xB0' ? std::string("<B0>") : std::string(1, byte);
    return shown;
  };
  const BoardCheckReport report = CheckBoard(f.files, f.host);
  EXPECT_NE(
      report.text.find("  line 1: Night<B0>Owl (the prompt: hh:mm:ss:mm-dd-yyyy:Night<B0>Owl>)\n"),
      std::string::npos)
      << report.text;
  EXPECT_EQ(report.exitStatus, 0);
  EXPECT_TRUE(report.text.ends_with("A run starts without a stop.\n"));
}

}  // namespace
}  // namespace kelvane::testing
