#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/ReadStatement.h"
#include "control/check/BoardFileReading.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

// Reads text fields from channel 1 as the control program does, until the
// end test says the data has ended.
void ReadAllFields(FileChannels& files, StepCounter& steps) {
  steps.Begin();
  files.OpenFile("I", 1, "board.cnf");
  std::string field;
  const StepCounter::Reserved endTest = steps.Reserve();
  while (true) {
    steps.Begin(endTest);
    if (files.AtEndOfFile(1) != 0) break;
    steps.BeforeField();
    ReadTextStatement(files, 1, field);
  }
  steps.Begin();
  files.CloseChannels({1});
}

TEST(BoardFileReading, KnowsTheLineOfEachFieldAndTheCommasThatCutLines) {
  const testing::TempDirectory directory;
  directory.WriteFile("board.cnf",
                      "one\r\n  two,three\r\n\"a,b\",c\n\nlast\x1A"
                      "after\r\n");
  FileChannels files;
  BoardFileReading reading("board.cnf");
  reading.Run(files, ReadAllFields);
  EXPECT_TRUE(reading.Opened());
  EXPECT_FALSE(reading.Failure());
  // one | two | three | a,b | c and the lines after it, which LF alone does not end.
  ASSERT_EQ(reading.FieldsRead(), 5u);
  const int lines[] = {1, 2, 2, 3, 3};
  const bool commas[] = {false, true, false, true, false};
  for (std::size_t index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(reading.LineOfField(index), lines[index]);
    EXPECT_EQ(reading.EndedAtComma(index), commas[index]);
  }
  // Two lines end with LF alone; what follows the 0x1A counts for nothing.
  EXPECT_EQ(reading.LinesEndingInLfAlone(), (FileLines::Finding{3, 2}));
}

// LF alone ends no field: the comma that cuts a field may stand lines below
// its start, and that is the line to mend.
TEST(BoardFileReading, FindsTheLineOfTheCommaThatCutAField) {
  const testing::TempDirectory directory;
  directory.WriteFile("board.cnf", "first\nsecond\nthird,fourth\r\n");
  FileChannels files;
  BoardFileReading reading("board.cnf");
  reading.Run(files, ReadAllFields);
  ASSERT_EQ(reading.FieldsRead(), 2u);
  ASSERT_TRUE(reading.EndedAtComma(0));
  EXPECT_EQ(reading.LineOfField(0), 1);
  EXPECT_EQ(reading.LineOfComma(0), 3);
}

TEST(BoardFileReading, KeepsTheErrorThatEndedTheReadingAndWhereItStood) {
  const testing::TempDirectory directory;
  FileChannels files;
  BoardFileReading missing("board.cnf");
  missing.Run(files, ReadAllFields);
  EXPECT_FALSE(missing.Opened());
  EXPECT_EQ(missing.Failure(), errors::kFileNotFound);
  EXPECT_EQ(missing.FailureLine(), 0);

  // The end test finds blanks after the last line end, the read no field.
  directory.WriteFile("board.cnf", "one\r\ntwo\r\n  ");
  BoardFileReading blanks("board.cnf");
  blanks.Run(files, ReadAllFields);
  EXPECT_EQ(blanks.Failure(), errors::kInputPastEndOfFile);
  EXPECT_EQ(blanks.FieldsRead(), 2u);
  EXPECT_EQ(blanks.FailureLine(), 3);
  // The channel was closed: the next reading can open it again.
  BoardFileReading again("board.cnf");
  again.Run(files, ReadAllFields);
  EXPECT_TRUE(again.Opened());
}

// However far into the file a field stands, its line is counted; a read that
// failed at the end names the last line, never one past it; an empty file
// has no line at all.
TEST(BoardFileReading, CountsLinesToTheEndOfAFileOfAnySize) {
  const testing::TempDirectory directory;
  const struct {
    std::string name;
    std::string bytes;
    std::size_t fields;
    std::vector<int> lines;  // of each field
    int failureLine;         // 0: the reading did not fail
  } cases[] = {
      {"past the first MiB",
       std::string(1'100'000, '\0') + "one\r\ntwo\r\nthree\r\n",
       3,
       {1, 2, 3},
       0},
      {"lines past the first MiB",
       std::string(1'100'000, '\0') + "\r\n\r\ntwo\r\n",
       3,
       {1, 2, 3},
       0},
      {"blanks after the last line end", "one\r\ntwo\r\n  ", 2, {1, 2}, 3},
      {"an empty file", "", 0, {}, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    directory.WriteFile("board.cnf", test.bytes);
    FileChannels files;
    BoardFileReading reading("board.cnf");
    reading.Run(files, ReadAllFields);
    ASSERT_EQ(reading.FieldsRead(), test.fields);
    for (std::size_t index = 0; index < test.fields; ++index) {
      EXPECT_EQ(reading.LineOfField(index), test.lines[index]) << "field " << index;
    }
    if (test.failureLine != 0) {
      EXPECT_EQ(reading.FailureLine(), test.failureLine);
    }
  }
}

// A read that runs to the end of a file names the file's last line.
TEST(BoardFileReading, NamesNoLinePastTheEnd) {
  const testing::TempDirectory directory;
  const struct {
    std::string bytes;
    int line;
  } cases[] = {
      {"one\r\ntwo\r\n", 2}, {"one\ntwo\n", 2}, {"one\r\ntwo", 2}, {"one\r", 1}, {"", 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.bytes);
    directory.WriteFile("board.cnf", test.bytes);
    FileChannels files;
    BoardFileReading reading("board.cnf");
    // Reads one field more than the file holds.
    reading.Run(files, [](FileChannels& channels, StepCounter& steps) {
      steps.Begin();
      channels.OpenFile("I", 1, "board.cnf");
      std::string field;
      for (int count = 0; count < 3; ++count) {
        steps.Begin();
        steps.BeforeField();
        ReadTextStatement(channels, 1, field);
      }
    });
    EXPECT_EQ(reading.Failure(), errors::kInputPastEndOfFile);
    EXPECT_EQ(reading.FailureLine(), test.line);
  }
}

TEST(BoardFileReading, FindsLinesEndingInCrCrLf) {
  const testing::TempDirectory directory;
  directory.WriteFile("board.cnf", "one\r\ntwo\r\r\nthree\r\r\nfour\r\n");
  FileChannels files;
  BoardFileReading reading("board.cnf");
  reading.Run(files, ReadAllFields);
  // two, then the empty line its second CR ends, then three, ...
  EXPECT_EQ(reading.LinesEndingInCrCrLf(), (FileLines::Finding{2, 2}));
  EXPECT_EQ(reading.LinesEndingInLfAlone(), std::nullopt);
  ASSERT_EQ(reading.FieldsRead(), 6u);
  EXPECT_EQ(reading.LineOfField(2), 3);
}

}  // namespace
}  // namespace kelvane
