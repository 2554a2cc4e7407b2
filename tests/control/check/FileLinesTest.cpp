#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/check/FileLines.h"

namespace kelvane {
namespace {

// The file's bytes handed out as the reader asks, at most `limit` at a time.
FileLines::BlockReader Reader(const std::string& bytes) {
  return [bytes](std::uint64_t offset, std::size_t limit) {
    if (offset >= bytes.size()) return std::string();
    return bytes.substr(static_cast<std::size_t>(offset), limit);
  };
}

TEST(FileLines, CountsLinesEndedByCrLfLfAloneOrCrAlone) {
  const struct {
    std::string name;
    std::string bytes;
    int lines;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", 2},
      {"a last line without its end", "a\r\nb", 2},
      {"LF alone", "a\nb\n", 2},
      {"CR alone", "a\rb\r", 2},
      {"CR CR LF: the line and an empty one", "a\r\r\nb\r\n", 3},
      {"what follows 0x1A is not seen",
       "a\r\n\x1A"
       "b\r\nc\r\n",
       1},
      {"empty", "", 0},
      {"0x1A first",
       "\x1A"
       "a\r\n",
       0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(FileLines::Scan(Reader(test.bytes), {}).Count(), test.lines);
  }
}

// A field begins after the blanks the reader skips, so its line is that of the
// first byte that is not a blank; at the end of the file it is the last line.
TEST(FileLines, GivesTheLineAndTheByteAtEachOffsetAskedFor) {
  const std::string bytes = "one\r\n   two\r\nthree,four\r\n  ";
  const FileLines lines = FileLines::Scan(Reader(bytes), {18, 0, 5, 7, 24, 27, 99});
  EXPECT_EQ(lines.LineOf(0), 1);
  EXPECT_EQ(lines.LineOf(5), 2) << "the blanks before two";
  EXPECT_EQ(lines.LineOf(7), 2);
  EXPECT_EQ(lines.LineOf(18), 3);
  EXPECT_EQ(lines.ByteAt(18), ',');
  // The blanks after the last line end are a last line without its end.
  EXPECT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines.LineOf(27), 4);
  EXPECT_EQ(lines.LineOf(99), 4) << "past the end";
  EXPECT_EQ(lines.ByteAt(99), std::nullopt);
  EXPECT_EQ(lines.ByteAt(24), '\n');
}

TEST(FileLines, FindsTheFirstLineOfEachLineEndThatIsNotCrLf) {
  const FileLines lines = FileLines::Scan(Reader("a\r\nb\nc\r\r\nd\ne\r\r\n"), {});
  EXPECT_EQ(lines.LfAlone(), (FileLines::Finding{2, 2}));
  EXPECT_EQ(lines.CrCrLf(), (FileLines::Finding{3, 2}));
  const FileLines clean = FileLines::Scan(Reader("a\r\nb\r\n"), {});
  EXPECT_EQ(clean.LfAlone(), std::nullopt);
  EXPECT_EQ(clean.CrCrLf(), std::nullopt);
}

// The file is read a block of 64 KiB at a time: a CR LF split between two
// blocks is one line end, and the lines after it count on.
TEST(FileLines, TakesALineEndSplitBetweenTwoBlocksAsOne) {
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  const std::string bytes = std::string(kBlock - 1, 'x') + "\r\nnext\r\n";
  const FileLines lines = FileLines::Scan(Reader(bytes), {kBlock + 1});
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.LineOf(kBlock + 1), 2);
  EXPECT_EQ(lines.LfAlone(), std::nullopt);
}

}  // namespace
}  // namespace kelvane
