/*
 * Pins the keys, order and descriptions of the table that the setup uses to find a board's fields.
 * A key gives an index, and that index selects the entry in BoardFields, so the order of the keys
 * is part of the contract.
 */
#include "control/setup/BoardFields.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane {
namespace {

TEST(BoardFields, NameEachFieldByItsKeyInTheFilesOrder) {
  EXPECT_EQ(BoardFieldKeys(),
            "utility.1 utility.2 utility.3 utility.4 utility.5 utility.6 utility.7 utility.8 "
            "utility.9 utility.10 setting.1 setting.2 setting.3 setting.4 setting.5 setting.6 "
            "setting.7 color.prompt color.input color.text color.border color.background title");
  // Indexes start at 0: the ten utilities take 0 to 9, the seven settings 10 to 16 and the five
  // colours 17 to 21, with the title last at 22.
  EXPECT_EQ(FindBoardField("utility.10"), 9u);
  EXPECT_EQ(FindBoardField("color.background"), 21u);
  EXPECT_EQ(FindBoardField("utility.11"), std::nullopt);
  // Keys are matched by case, so "Title" finds nothing although "title" does.
  EXPECT_EQ(FindBoardField("Title"), std::nullopt);
}

// The settings' kinds and what they do come from the prompt's command table.
TEST(BoardFields, SaySettingsAsThePromptsCommandsRunThem) {
  const struct {
    std::string key;
    FieldKind kind;
    std::string description;
  } cases[] = {
      {"setting.1", FieldKind::kColorSwitch,
       "YES: the start goes straight to the prompt; NO: the start runs the editor command first, "
       "then shows the prompt; anything else ends the start"},
      {"setting.2", FieldKind::kKeptText, "not used by Kelvane; kept as it is for the BBS"},
      {"setting.4", FieldKind::kBbsArgument,
       "B runs \"go \" followed by this, then the after-BBS command, then \"go kelvane\""},
      {"setting.6", FieldKind::kCommandLine,
       "B runs \"go \" followed by the BBS argument, then this, then \"go kelvane\""},
      {"setting.7", FieldKind::kCommandLine, "T runs this, and so does the start after NO"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.key);
    // Reads through the optional, so each key above must exist.
    const BoardField& field = BoardFields()[*FindBoardField(test.key)];
    EXPECT_EQ(field.file, BoardFile::kSettings);
    EXPECT_EQ(field.kind, test.kind);
    EXPECT_EQ(field.description, test.description);
  }
}

}  // namespace
}  // namespace kelvane
