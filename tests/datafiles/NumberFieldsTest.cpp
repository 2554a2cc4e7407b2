/*
 * Checks reading and writing of single-precision numbers through FileChannels, with real files in
 * a temporary directory. Reading tests write raw bytes, open them on a channel and compare the
 * values, errors and end-of-file state. Writing tests open a channel for output, select it, write
 * lines, and close it before looking at the bytes or reading the numbers back. The last test
 * covers channels that cannot be selected for output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datafiles/ChannelTestSupport.h"
#include "datafiles/FileChannels.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

using testing::RaisedError;
using testing::ReadNumber;
using testing::TempDirectory;

TEST(ReadNumberField, DelimitsNumberFields) {
  // AtEndOfFile answers -1 for true and 0 for false. Blanks followed by a comma form one
  // delimiter, so "1   ,2" holds two fields, not three. A LF is dropped and also keeps a CR right
  // after it from ending the field: "1\n\r2" reads as 12. The end mark hides the 5 behind it. The
  // NUL row passes its length of 5, since a std::string built from the bare literal would stop at
  // the NUL.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<float> values;
    int atEndAfter;
  } cases[] = {
      {"a blank and a comma", "12 34,56\r\n", {12, 34, 56}, -1},
      {"five lines", "14\r\n15\r\n7\r\n1\r\n1\r\n", {14, 15, 7, 1, 1}, -1},
      {"five on one line with blanks", "14 15 7 1 1\r\n", {14, 15, 7, 1, 1}, -1},
      {"five on one line with commas", "14,15,7,1,1\r\n", {14, 15, 7, 1, 1}, -1},
      {"numbers as written", " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n", {14, 15, 7, 1, 1}, -1},
      {"blanks before a comma", "1   ,2", {1, 2}, -1},
      {"an empty line", "\r\n7\r\n", {0, 7}, -1},
      {"letters after the digits", "15abc\r\n", {15}, -1},
      {"a field that is no number", "abc\r\n", {0}, -1},
      {"a fraction", "7.5\r\n", {7.5f}, -1},
      {"LFs kept inside the field", "1\n2\r\n3", {12, 3}, -1},
      {"a CR after a LF", "1\n\r2\r\n", {12}, -1},
      {"a NUL byte",
       std::string("1\0"
                   "2,3",
                   5),
       {12, 3},
       -1},
      {"a quote is an ordinary byte", "\"5\",6", {0, 6}, -1},
      {"a blank then another field", "1 x 2", {1, 0, 2}, -1},
      {"an end mark",
       "4\x1A"
       "5",
       {4},
       -1},
      {"more fields than read", "1,2,3", {1, 2}, 0},
  };
  TempDirectory directory;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    directory.WriteFile("COLORS.CHG", row.bytes);
    // A new object for each row leaves channel 1 free to be opened again.
    FileChannels files;
    files.OpenFile("I", 1, "colors.chg");
    std::vector<float> values;
    // Reads just as many fields as the row lists, so the last row leaves its 3 unread and is not
    // at the end.
    for (std::size_t i = 0; i < row.values.size(); ++i) values.push_back(ReadNumber(files, 1));
    EXPECT_EQ(values, row.values);
    EXPECT_EQ(files.AtEndOfFile(1), row.atEndAfter);
  }
}

TEST(ReadNumberField, RaisesTheErrorsOfTheNumberText) {
  // 1E39 exceeds the largest single, about 3.4E38. An empty line reads as 0, but an empty file,
  // blanks alone or a leading end mark hold no field at all and are past the end.
  const struct {
    std::string bytes;
    MessageKey error;
  } cases[] = {
      {"1E39\r\n", errors::kOverflow},
      {"1.5%\r\n", errors::kTypeMismatch},
      {"", errors::kInputPastEndOfFile},
      {"     ", errors::kInputPastEndOfFile},
      {"\x1A"
       "1",
       errors::kInputPastEndOfFile},
      {std::string(32767, '1'), errors::kIllegalFunctionCall},
  };
  TempDirectory directory;
  for (const auto& row : cases) {
    // Cut to ten characters to keep the row of 32767 digits out of the failure message.
    SCOPED_TRACE(row.bytes.substr(0, 10));
    directory.WriteFile("COLORS.CHG", row.bytes);
    FileChannels files;
    files.OpenFile("I", 1, "COLORS.CHG");
    EXPECT_EQ(RaisedError([&] { ReadNumber(files, 1); }), row.error);
  }
}

TEST(ReadNumberField, ColourFileWithTooFewFieldsIsPastEnd) {
  TempDirectory directory;
  directory.WriteFile("COLORS.CHG", "14\r\n15\r\n");
  FileChannels files;
  files.OpenFile("I", 2, "COLORS.CHG");
  EXPECT_EQ(ReadNumber(files, 2), 14.0f);
  EXPECT_EQ(ReadNumber(files, 2), 15.0f);
  // The missing third field has to raise an error; a silent 0 would pass for a valid colour.
  EXPECT_EQ(RaisedError([&] { ReadNumber(files, 2); }), errors::kInputPastEndOfFile);
}

TEST(WriteNumberLine, WritesTheNumberTextABlankAndALineEnd) {
  // The first position holds a minus sign or a blank, so 14 takes six bytes with its trailing
  // blank, CR and LF. A fraction below one has no zero before its point.
  const struct {
    float value;
    std::string bytes;
  } cases[] = {
      {14, " 14 \r\n"},
      {-3, "-3 \r\n"},
      {0.5f, " .5 \r\n"},
      {0, " 0 \r\n"},
  };
  TempDirectory directory;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.value);
    FileChannels files;
    files.OpenFile("O", 1, "out.txt");
    files.SelectOutput(1);
    files.WriteNumberLine(row.value);
    // Closing comes first, so that the comparison sees the finished file and not one with output
    // still held in a buffer.
    files.CloseChannels({1});
    EXPECT_EQ(directory.ReadFile("out.txt"), row.bytes);
  }
}

TEST(WriteNumberLine, WritesTheColourFileAsExactly27Bytes) {
  TempDirectory directory;
  FileChannels files;
  files.OpenFile("o", 2, "colors.chg");
  for (const float value : {14.0f, 15.0f, 7.0f, 1.0f, 1.0f}) {
    files.SelectOutput(2);
    files.WriteNumberLine(value);
  }
  files.ResetFiles();
  // Two lines of six bytes for 14 and 15 and three of five bytes for 7, 1 and 1 make 27.
  const std::string expected = {0x20, 0x31, 0x34, 0x20, 0x0D, 0x0A, 0x20, 0x31, 0x35,
                                0x20, 0x0D, 0x0A, 0x20, 0x37, 0x20, 0x0D, 0x0A, 0x20,
                                0x31, 0x20, 0x0D, 0x0A, 0x20, 0x31, 0x20, 0x0D, 0x0A};
  EXPECT_EQ(directory.ReadFile("colors.chg"), expected);
  // And it reads back as the same colours.
  files.OpenFile("I", 1, "COLORS.CHG");
  for (const float value : {14.0f, 15.0f, 7.0f, 1.0f, 1.0f}) EXPECT_EQ(ReadNumber(files, 1), value);
  EXPECT_EQ(files.AtEndOfFile(1), -1);
}

TEST(WriteNumberLine, KeepsLinesWholeAcrossTheBlocksOfTheBuffer) {
  TempDirectory directory;
  FileChannels files;
  files.OpenFile("O", 1, "many.txt");
  for (int i = 0; i < 1000; ++i) {
    // Multiples of 1.25 up to 1248.75 are exact in a single, so equality is a fair test after the
    // round trip. Line lengths vary, as with -1.25 and -2.5, which shifts where lines fall in the
    // buffer. The first value is -0.0f, which compares equal to 0.
    const float value = static_cast<float>(i) * -1.25f;
    files.SelectOutput(1);
    files.WriteNumberLine(value);
  }
  files.CloseChannels({1});
  files.OpenFile("I", 1, "many.txt");
  for (int i = 0; i < 1000; ++i) {
    SCOPED_TRACE(i);
    // ASSERT stops at the first difference, because one broken line would put the later reads out
    // of step.
    ASSERT_EQ(ReadNumber(files, 1), static_cast<float>(i) * -1.25f);
  }
  EXPECT_EQ(files.AtEndOfFile(1), -1);
}

TEST(SelectOutput, RefusesChannelsThatAreNotOpenForOutput) {
  TempDirectory directory;
  directory.WriteFile("in.txt", "1");
  FileChannels files;
  files.OpenFile("I", 1, "in.txt");
  // None of these channels is open. Channel 1 is open, but for input, and so gets the different
  // error kBadFileMode below.
  for (const int channel : {0, 2, 255, 256}) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(RaisedError([&] { files.SelectOutput(channel); }), errors::kBadFileNameOrNumber);
  }
  EXPECT_EQ(RaisedError([&] { files.SelectOutput(1); }), errors::kBadFileMode);
}

}  // namespace
}  // namespace kelvane
