/*
 * Drives BoardDraft through its life on real files: Read loads the board in the current directory,
 * Set changes single fields in memory, Save writes the changed files, and MakeRepair mends one
 * listed fault on request. The tests compare whole files byte for byte, because a save must alter
 * the changed field and leave the rest as it was. They also hold that a refused save leaves the
 * files alone and that a draft shows the files' new state after a save or a repair. TempDirectory
 * starts with no board, BoardFixture with a complete one.
 */
#include "control/setup/BoardDraft.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "control/check/BoardCheck.h"
#include "control/setup/BoardDefaults.h"
#include "support/BoardFixture.h"
#include "support/RandomBoardBases.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

// A host on which every program is found, and text is shown as it stands.
BoardCheckHost TestHost() {
  return {[](std::string_view bytes) { return std::string(bytes); },
          [](std::string_view name) -> std::optional<std::string> {
            return "/usr/bin/" + std::string(name);
          },
          [](const std::string&) { return true; },
          {"SHELL=/bin/sh"}};
}

// Reads through the optional without a test, so the key must be one that FindBoardField knows.
std::size_t Field(std::string_view key) { return *FindBoardField(key); }

TEST(BoardDraft, DefaultsAreTheSampleBoardsValues) {
  const testing::TempDirectory directory;
  // Read is given no path: it takes the board from the current directory, which TempDirectory sets
  // to its own. The sample has to be copied there before the draft is read.
  std::filesystem::copy(KELVANE_SOURCE_DIR "/examples/board", directory.Path(),
                        std::filesystem::copy_options::recursive);
  FileChannels files;
  const BoardCheckHost host = TestHost();
  const BoardDraft draft = BoardDraft::Read(files, host);
  EXPECT_FALSE(draft.IsNewBoard());
  // Runs over every field, so a change to a default or to the sample board has to be made in both
  // places.
  for (std::size_t field = 0; field < BoardFields().size(); ++field) {
    SCOPED_TRACE(BoardFields()[field].key);
    EXPECT_EQ(draft.Value(field), DefaultFieldValues()[field]);
  }
}

TEST(BoardDraft, ChangesOneFieldAndKeepsEveryOtherByte) {
  const testing::TempDirectory directory;
  // A comma between fields, a quoted field, a last line without its end,
  // fields past the seventh and an end mark with bytes after it.
  const std::string settings =
      "YES\r\nCOM1,38400\r\n  \"NIGHT OWL\"  \r\nANSI\r\necho after\r\nvi\r\nextra\r\n\x1A"
      "junk";
  directory.WriteFile("kelvane.cnf", settings);
  directory.WriteFile("extfiles.cnf", "one\r\ntwo");
  // The five colours are read as fields and not as lines: "14,15 7" holds three of them, parted by
  // a comma and by a blank.
  directory.WriteFile("colors.chg", "14,15 7\r\n1\r\n1\r\n");
  directory.WriteFile("utils.cnf", "Title\r");
  FileChannels files;
  const BoardCheckHost host = TestHost();
  BoardDraft draft = BoardDraft::Read(files, host);
  // The value comes without its quotes and without the blanks around them.
  EXPECT_EQ(draft.Value(Field("setting.4")), "NIGHT OWL");
  // Set returns nullopt when it takes the value, and otherwise what is wrong with it. Nothing is
  // written before Save.
  EXPECT_EQ(draft.Set(Field("setting.3"), "57600, 8N1"), std::nullopt);
  EXPECT_EQ(draft.Set(Field("setting.4"), "OWL"), std::nullopt);
  EXPECT_EQ(draft.Set(Field("utility.4"), "four"), std::nullopt);
  EXPECT_EQ(draft.Set(Field("color.input"), "9"), std::nullopt);
  EXPECT_EQ(draft.Set(Field("title"), "New title"), std::nullopt);
  const SaveResult saved = draft.Save(files);
  ASSERT_EQ(saved.refusal, "");
  // Setting 3 gains quotes because its comma would otherwise end the field. Setting 4 loses its
  // quotes and the blanks around them, since OWL needs none. The comma after COM1, the extra field
  // and the bytes from the end mark on are as before.
  EXPECT_EQ(directory.ReadFile("kelvane.cnf"),
            "YES\r\nCOM1,\"57600, 8N1\"\r\nOWL\r\nANSI\r\necho after\r\nvi\r\nextra\r\n\x1A"
            "junk");
  // Utility 4 can only be the fourth field if three come before it. The unfinished "two" therefore
  // gets its line end, and an empty line is added for utility 3.
  EXPECT_EQ(directory.ReadFile("extfiles.cnf"), "one\r\ntwo\r\n\r\nfour\r\n");
  // A colour is written with a blank on each side, so 9 becomes " 9 ". The blank that parted 15
  // from 7 gives way to a comma.
  EXPECT_EQ(directory.ReadFile("colors.chg"), "14, 9 ,7\r\n1\r\n1\r\n");
  // The lone CR that ended the title stays; no LF is added to it.
  EXPECT_EQ(directory.ReadFile("utils.cnf"), "New title\r");
  // Read again: the values as typed, and nothing left to save.
  EXPECT_EQ(draft.Value(Field("setting.3")), "57600, 8N1");
  EXPECT_EQ(draft.Value(Field("utility.3")), "");
  EXPECT_EQ(draft.Value(Field("color.input")), "9");
  EXPECT_FALSE(draft.AnyChanged());
  // The save goes to the spelling found on disk. A second file under the upper-case name would
  // leave the board with two files for one purpose.
  EXPECT_TRUE(std::filesystem::exists(directory.Path() / "colors.chg"));
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "COLORS.CHG"));
}

TEST(BoardDraft, MakesANewBoardInDosFormThatChecksClean) {
  const testing::TempDirectory directory;
  FileChannels files;
  const BoardCheckHost host = TestHost();
  BoardDraft draft = BoardDraft::Read(files, host);
  // With no board file in the directory the draft starts from the defaults, and the tests below
  // rely on that.
  ASSERT_TRUE(draft.IsNewBoard());
  EXPECT_EQ(draft.Set(Field("title"), "My Board"), std::nullopt);
  const SaveResult saved = draft.Save(files);
  ASSERT_EQ(saved.refusal, "");
  // All four files are written although only the title was set, because none of them exists yet.
  EXPECT_EQ(saved.written.size(), 4u);
  EXPECT_EQ(directory.ReadFile("UTILS.CNF"), "My Board\r\n");
  // The order in the file is prompt, input, text, border, background.
  EXPECT_EQ(directory.ReadFile("COLORS.CHG"), " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
  EXPECT_EQ(directory.ReadFile("kelvane.cnf"),
            "YES\r\nCOM1\r\n38400\r\nNIGHTOWL\r\nANSI\r\necho Board session ended\r\n"
            "${VISUAL:-${EDITOR:-$(command -v nano || echo vi)}} UTILS.CNF\r\n");
  // Only the first two utilities are compared: "df -h ." and "free -h" with their line ends are 9
  // bytes each, 18 together.
  EXPECT_EQ(directory.ReadFile("extfiles.cnf").substr(0, 18), "df -h .\r\nfree -h\r\n");
  // A full check of the files just written: the defaults must give neither an error nor a warning
  // on this host.
  const BoardCheckReport report = CheckBoard(files, host);
  EXPECT_EQ(report.exitStatus, 0) << report.text;
  EXPECT_NE(report.text.find("Problems:\n  none\n"), std::string::npos) << report.text;
}

TEST(BoardDraft, RefusesWhatWouldNotReadBackOrWouldStopARun) {
  const testing::BoardFixture board;
  FileChannels files;
  const BoardCheckHost host = TestHost();
  BoardDraft draft = BoardDraft::Read(files, host);
  // A text that begins with a double quote can't be written so that it reads back the same, so Set
  // refuses it at once and the draft stays unchanged.
  EXPECT_NE(draft.Set(Field("title"), "\"quoted"), std::nullopt);
  EXPECT_NE(draft.Set(Field("color.text"), "abc"), std::nullopt);
  EXPECT_FALSE(draft.AnyChanged());
  // 99 is a number and reads back as typed, so Set takes it. That it lies outside 0 to 31 and
  // would stop a run is found by ChangeStopsARun, and it is Save that refuses.
  EXPECT_EQ(draft.Set(Field("color.text"), "99"), std::nullopt);
  EXPECT_TRUE(draft.ChangeStopsARun());
  const SaveResult saved = draft.Save(files);
  EXPECT_NE(saved.refusal.find("color.text: the text colour is outside the 0 to 31"),
            std::string::npos)
      << saved.refusal;
  // The fixture was built from the default BoardFiles, so equal bytes mean that the refused save
  // wrote nothing.
  EXPECT_EQ(board.ReadFile("COLORS.CHG"), testing::BoardFiles{}.colors);
}

TEST(BoardDraft, RepairsLineEndsOnlyWhenAsked) {
  const testing::BoardFixture board;
  board.WriteFile("extfiles.cnf", "echo one\necho two\n");
  FileChannels files;
  const BoardCheckHost host = TestHost();
  BoardDraft draft = BoardDraft::Read(files, host);
  // A lone LF ends no field and is dropped, so both lines are read as utility 1.
  EXPECT_EQ(draft.Value(Field("utility.1")), "echo oneecho two");
  ASSERT_EQ(draft.Repairs().size(), 1u);
  EXPECT_EQ(draft.Repairs()[0].kind, BoardRepair::Kind::kLineEnds);
  EXPECT_EQ(draft.Set(Field("utility.2"), "echo three"), std::nullopt);
  // Save doesn't mend the line ends in passing: it refuses, and the file keeps its bytes until the
  // repair is asked for by its index.
  EXPECT_NE(draft.Save(files).refusal, "");
  EXPECT_EQ(board.ReadFile("extfiles.cnf"), "echo one\necho two\n");
  EXPECT_EQ(draft.MakeRepair(files, 0), "");
  EXPECT_EQ(board.ReadFile("extfiles.cnf"), "echo one\r\necho two\r\n");
  // The repair reads the file again, so the unsaved "echo three" is gone and utility 2 holds what
  // the mended file says.
  EXPECT_EQ(draft.Value(Field("utility.2")), "echo two");
  EXPECT_TRUE(draft.Repairs().empty());
}

// Blanks after the utility list's last line end stop a run at its start;
// with ten utilities before them they are never read and no repair.
TEST(BoardDraft, RemovesBlanksAfterTheUtilityListsLastLineEndWhenAsked) {
  const testing::BoardFixture board;
  board.WriteFile("extfiles.cnf", "echo one\r\necho two\r\n   \x1A  after");
  FileChannels files;
  const BoardCheckHost host = TestHost();
  BoardDraft draft = BoardDraft::Read(files, host);
  ASSERT_EQ(draft.Repairs().size(), 1u);
  EXPECT_EQ(draft.Repairs()[0].problem,
            "extfiles.cnf:3: only blanks follow the last line end; the end test finds more to "
            "read, the read finds no utility, and a run stops here: error 62 \"Input past end of "
            "file\"");
  EXPECT_EQ(draft.MakeRepair(files, 0), "");
  // Only the three blanks go. The end mark and the bytes after it stay, and the end test now meets
  // the mark directly after the last line end.
  EXPECT_EQ(board.ReadFile("extfiles.cnf"), "echo one\r\necho two\r\n\x1A  after");
  EXPECT_TRUE(draft.Repairs().empty());
  EXPECT_EQ(CheckBoard(files, host).exitStatus, 0);

  std::string ten;
  for (int number = 1; number <= 10; ++number) ten += "echo " + std::to_string(number) + "\r\n";
  // The tenth utility ends the reading, so the same blanks after it do no harm and are not listed.
  board.WriteFile("extfiles.cnf", ten + "   ");
  EXPECT_TRUE(BoardDraft::Read(files, host).Repairs().empty());
}

// A host on which no go is found.
BoardCheckHost HostWithoutGo() {
  BoardCheckHost host = TestHost();
  // Replaces just the program search of TestHost; every name other than "go" is still found.
  host.findProgram = [](std::string_view name) -> std::optional<std::string> {
    if (name == "go") return std::nullopt;
    return "/usr/bin/" + std::string(name);
  };
  return host;
}

TEST(BoardDraft, MakesEachOtherRepairWhenAskedAndThenHasItNoMore) {
  const testing::BoardFixture board;
  // The fixture already has extfiles.cnf, so the board now holds both spellings. The upper-case
  // one is the one a run reads.
  board.WriteFile("EXTFILES.CNF", "echo upper\r\n");
  board.RemoveFile("COLORS.CHG");
  FileChannels files;
  const BoardCheckHost host = HostWithoutGo();
  BoardDraft draft = BoardDraft::Read(files, host);
  std::vector<BoardRepair::Kind> kinds;
  for (const BoardRepair& repair : draft.Repairs()) kinds.push_back(repair.kind);
  // The order is compared too, and ASSERT guards the access to the first repair below.
  ASSERT_EQ(kinds, (std::vector<BoardRepair::Kind>{BoardRepair::Kind::kSecondSpelling,
                                                   BoardRepair::Kind::kMissingFile,
                                                   BoardRepair::Kind::kGoScript}));
  // Nothing is done until asked.
  EXPECT_TRUE(std::filesystem::exists(board.Path() / "extfiles.cnf"));
  EXPECT_FALSE(std::filesystem::exists(board.Path() / "COLORS.CHG"));
  EXPECT_EQ(draft.Repairs()[0].action,
            "remove extfiles.cnf, which a run never reads, and keep EXTFILES.CNF");

  // Index 0 is asked for each time because the list is made anew after a repair and the next one
  // moves to the front. ASSERT leaves the test when a repair fails; otherwise the same one would
  // be tried without end.
  while (!draft.Repairs().empty()) {
    SCOPED_TRACE(draft.Repairs().front().action);
    ASSERT_EQ(draft.MakeRepair(files, 0), "");
  }
  // extfiles.cnf is gone, while COLORS.CHG and go are new. The exact list also shows that no
  // temporary file stays behind.
  EXPECT_EQ(testing::EntriesOf(board.Path()),
            (std::vector<std::string>{"COLORS.CHG", "EXTFILES.CNF", "UTILS.CNF", "go",
                                      "interpreter.sh", "kelvane.cnf"}));
  EXPECT_EQ(board.ReadFile("EXTFILES.CNF"), "echo upper\r\n");
  EXPECT_EQ(board.ReadFile("COLORS.CHG"), " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
  EXPECT_EQ(board.ReadFile("go"), DefaultGoScript());
  // The script must be executable as well as present, or it could not be run as a program.
  EXPECT_NE(std::filesystem::status(board.Path() / "go").permissions() &
                std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
}

// A FIFO in a board file's place is neither waited on nor written.
TEST(BoardDraft, LeavesAFileThatIsNoRegularFileAlone) {
  const testing::BoardFixture board;
  board.RemoveFile("UTILS.CNF");
  // Opening a FIFO for reading normally waits for a writer, and here there is none, so a plain
  // open would hang the test.
  ASSERT_EQ(mkfifo((board.Path() / "UTILS.CNF").c_str(), 0600), 0);
  FileChannels files;
  const BoardCheckHost host = TestHost();
  BoardDraft draft = BoardDraft::Read(files, host);
  // The name counts as found, so the draft doesn't treat the title file as missing and create one.
  // Set still works in memory, and it is Save that refuses.
  EXPECT_TRUE(draft.Found(BoardFile::kTitle));
  EXPECT_EQ(draft.Set(Field("title"), "New"), std::nullopt);
  EXPECT_EQ(draft.Save(files).refusal,
            "UTILS.CNF: it is no regular file that can be read, so it is not written either");
  EXPECT_TRUE(std::filesystem::is_fifo(board.Path() / "UTILS.CNF"));
}

// Sets one field of a board and saves: what the file holds afterwards.
std::string SavedWith(const testing::BoardFixture& board, std::string_view key,
                      std::string_view value, std::string_view file) {
  // Channels and draft are new on each call, so nothing read from an earlier sample's board can
  // reach this one.
  FileChannels files;
  const BoardCheckHost host = TestHost();
  BoardDraft draft = BoardDraft::Read(files, host);
  EXPECT_EQ(draft.Set(Field(key), value), std::nullopt);
  EXPECT_EQ(draft.Save(files).refusal, "");
  return board.ReadFile(file);
}

// Every sample the random boards are made of, in a file of its own kind, with
// another field of the file changed: only that field's bytes change.
TEST(BoardDraft, KeepsEverySampleOfTheRandomBoardsByteForByte) {
  for (const std::string& utility : testing::kUtilityBases) {
    SCOPED_TRACE("utility " + utility.substr(0, 20));
    testing::BoardFiles files;
    // The sample stands second and the changed field first, so even a sample that reads as several
    // fields can't move the field being set.
    files.extfiles = "echo first\r\n" + utility + "\r\n";
    const testing::BoardFixture board(files);
    EXPECT_EQ(SavedWith(board, "utility.1", "changed", "extfiles.cnf"),
              "changed\r\n" + utility + "\r\n");
  }
  // Takes a zero-based line: index 3 is setting.4.
  const auto settingsWith = [](std::size_t line, const std::string& value) {
    std::string lines[] = {"YES", "COM1", "38400", "NIGHTOWL", "ANSI", "echo after", "edit"};
    lines[line] = value;
    std::string text;
    for (const std::string& each : lines) text += each + "\r\n";
    return text;
  };
  const struct {
    std::size_t line;
    const std::string* begin;
    const std::string* end;
  } settingSamples[] = {
      {0, std::begin(testing::kColorSwitchBases), std::end(testing::kColorSwitchBases)},
      {3, std::begin(testing::kBbsArgumentBases), std::end(testing::kBbsArgumentBases)},
      {5, std::begin(testing::kCommandBases), std::end(testing::kCommandBases)},
      {6, std::begin(testing::kCommandBases), std::end(testing::kCommandBases)},
  };
  // The begin and end pointers let sample arrays of different lengths share one loop. The command
  // samples run twice, once as setting.6 and once as setting.7.
  for (const auto& samples : settingSamples) {
    for (const std::string* sample = samples.begin; sample != samples.end; ++sample) {
      SCOPED_TRACE("setting " + std::to_string(samples.line + 1) + " " + sample->substr(0, 20));
      testing::BoardFiles files;
      files.kelvane = settingsWith(samples.line, *sample);
      const testing::BoardFixture board(files);
      std::string expected = files.kelvane;
      // Changes the first 38400 in the text, which is the line of setting 3. The expected text is
      // made from the file's own bytes, so whatever the sample holds must come through as it is.
      expected.replace(expected.find("38400"), 5, "57600");
      EXPECT_EQ(SavedWith(board, "setting.3", "57600", "kelvane.cnf"), expected);
    }
  }
  for (const testing::ColorText& colour : testing::kColorTexts) {
    SCOPED_TRACE("colour " + colour.text);
    testing::BoardFiles files;
    // The sample is the third colour and the prompt colour the first, so the new value is written
    // ahead of the sample.
    files.colors = "14\r\n15\r\n" + colour.text + "\r\n1\r\n1\r\n";
    const testing::BoardFixture board(files);
    EXPECT_EQ(SavedWith(board, "color.prompt", "12", "COLORS.CHG"),
              " 12 \r\n15\r\n" + colour.text + "\r\n1\r\n1\r\n");
  }
  // The title file is one field: what follows it stays.
  const std::string titleAfter[] = {
      "\r\n", "", "\r\n", "\r\n", "", "", ",b\r\n", "\r\n", "\r\n", "\x1A Owl\r\n", "\r\n",
  };
  // The two lists are matched by index. This catches a sample added or removed, but not one moved,
  // so a change of order in kTitleFileBases has to be made in titleAfter too.
  static_assert(std::size(titleAfter) == std::size(testing::kTitleFileBases));
  for (std::size_t index = 0; index < std::size(titleAfter); ++index) {
    const std::string& title = testing::kTitleFileBases[index];
    SCOPED_TRACE("title " + title.substr(0, 20));
    testing::BoardFiles files;
    files.utils = title;
    const testing::BoardFixture board(files);
    // An empty entry stands for a sample whose title runs to the end of the file, and ",b\r\n" for
    // one where a comma ends the title and the rest stays unread but kept.
    EXPECT_EQ(SavedWith(board, "title", "New", "UTILS.CNF"), "New" + titleAfter[index]);
  }
}

}  // namespace
}  // namespace kelvane
