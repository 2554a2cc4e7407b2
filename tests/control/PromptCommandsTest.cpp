/*
 * Checks how the prompt's commands become command lines, without running any. A table of lines and
 * a SystemSettings go into MakeCommandLines, and the tests compare the texts that come out, the
 * error for one that is too long, and the labels and setting use of the tables themselves.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/KelvaneError.h"
#include "control/PromptCommands.h"

namespace kelvane::testing {
namespace {

SystemSettings Settings(std::string bbsArgument, std::string afterBbs, std::string editor) {
  SystemSettings settings;
  settings.bbsArgument = std::move(bbsArgument);
  settings.afterBbsCommand = std::move(afterBbs);
  settings.editorCommand = std::move(editor);
  return settings;
}

// Drops everything but the text, so the comparisons below say nothing of a line's other members.
std::vector<std::string> Texts(const std::vector<BoardCommandLine>& lines) {
  std::vector<std::string> texts;
  for (const BoardCommandLine& line : lines) texts.push_back(line.text);
  return texts;
}

TEST(MakeCommandLines, JoinsEachLinesTextWithItsSetting) {
  const SystemSettings settings = Settings("NIGHTOWL", "echo after", "edit UTILS.CNF");
  EXPECT_EQ(Texts(MakeCommandLines(kBbsLines, settings)),
            (std::vector<std::string>{"go NIGHTOWL", "echo after", "go kelvane"}));
  EXPECT_EQ(Texts(MakeCommandLines(kEditorLines, settings)),
            (std::vector<std::string>{"edit UTILS.CNF"}));
  EXPECT_EQ(Texts(MakeCommandLines(kShellLines, settings)), (std::vector<std::string>{""}));
  // An empty setting drops no line: there are still three, and "go " keeps its blank.
  EXPECT_EQ(Texts(MakeCommandLines(kBbsLines, Settings("", "", ""))),
            (std::vector<std::string>{"go ", "", "go kelvane"}));
}

TEST(MakeCommandLines, StopsWithError5WhenALinePassesTheLengthOfAText) {
  // "go " and the longest field a read gives: three bytes over.
  const SystemSettings settings = Settings(std::string(32766, 'x'), "after", "edit");
  // Stays empty if nothing is thrown, so a missing error fails the comparison below.
  std::optional<MessageKey> failure;
  try {
    MakeCommandLines(kBbsLines, settings);
  } catch (const KelvaneError& error) {
    failure = error.Key();
  }
  EXPECT_EQ(failure, errors::kIllegalFunctionCall);
  // 3 + 32764 = 32767 still fits, while the 3 + 32766 = 32769 above does not.
  EXPECT_EQ(MakeCommandLine(kBbsLines[0], Settings(std::string(32764, 'x'), "", "")).text.size(),
            32767u)
      << "a line of exactly the length of a text is made";
}

// The check names a line by its own label, or by its setting's when the line
// is the setting as it stands.
TEST(LabelOf, NamesALineByItsOwnLabelOrItsSettings) {
  EXPECT_EQ(LabelOf(kBbsLines[0]), "the BBS command");
  EXPECT_EQ(LabelOf(kBbsLines[1]), "the after-BBS command");
  EXPECT_EQ(LabelOf(kEditorLines[0]), "the editor command");
}

TEST(TakesASetting, IsTrueForTheCommandsWhoseLinesTheSettingsMake) {
  // Collects letters in table order, so the result also fixes B before T.
  std::string letters;
  for (const PromptCommand& command : kPromptCommands) {
    if (TakesASetting(command.lines)) letters += command.reply.text;
  }
  EXPECT_EQ(letters, "BT");
}

}  // namespace
}  // namespace kelvane::testing
