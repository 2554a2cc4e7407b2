#include "control/check/ValueChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/BoardColors.h"

namespace kelvane {
namespace {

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
  std::string found;
  for (const ValueProblem& problem :
       CommandLineProblems(command, "utility 1", HostFindingEverything(), false)) {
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
      {"abc", "the text colour is \"abc\", not a number; a run reads it as 0, black, without a word"},
      {"15abc",
       "the text colour is \"15abc\", not a number; a run reads it as 15, white, without a word"},
      {"", "the text colour is empty; a run reads it as 0, black, without a word"},
      {"&H", "the text colour is \"&H\", not a number; a run reads it as 0, black, without a word"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    const std::optional<ValueProblem> problem =
        ColorTextProblem(kTextColor, test.text, HostFindingEverything());
    EXPECT_EQ(problem ? problem->what : "", test.what);
  }
}

}  // namespace
}  // namespace kelvane
