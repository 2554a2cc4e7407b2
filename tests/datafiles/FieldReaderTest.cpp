/*
 * Checks how bytes in a file are split into text fields, and where a channel reports its end. Each
 * test writes a file, opens it for input on channel 1 and reads it with one statement per field
 * through ReadText. The main table is read again with several record lengths, because the result
 * must not depend on where the buffer blocks fall. Other tests cover the length limit, the loop
 * with an end test before each read, and what one statement leaves for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/ChannelTestSupport.h"
#include "datafiles/FileChannels.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

using testing::RaisedError;
using testing::ReadFieldsUntilEnd;
using testing::ReadText;
using testing::TempDirectory;

using namespace std::string_literals;

// One file's contents and what reading them must give. A row that leaves out atEndAfter expects
// the end, -1, right after its last field.
struct FieldCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> fields;  // read one statement each, without end tests
  int atEndAfter = -1;              // AtEndOfFile after those reads
};

// Every case is read with the normal 512-byte buffer and with buffers so small
// that fields, line ends and look-aheads straddle the blocks.
constexpr int kRecordLengths[] = {-1, 1, 7};

// Built once, on the first call, and shared by reference. A row's fields also show what is
// dropped: in "a\0b" the NUL vanishes and gives "ab", and "\"quoted\"x" gives two fields although
// no comma stands between them.
const std::vector<FieldCase>& FieldCases() {
  static const std::vector<FieldCase> cases = {
      {"lines ended by CR LF", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
      {"an end mark after the last line end",
       "one\r\ntwo\r\nthree\r\n\x1A",
       {"one", "two", "three"}},
      {"a last line without its line end", "one\r\ntwo\r\nthree", {"one", "two", "three"}},
      {"one more empty line", "one\r\ntwo\r\nthree\r\n\r\n", {"one", "two", "three", ""}},
      {"blanks after the last line end", "one\r\n   ", {"one"}, 0},
      {"an empty file", "", {}},
      {"lines ended by LF only", "one\ntwo\nthree\n", {"onetwothree"}},
      {"a comma between fields", "a,b\r\n", {"a", "b"}},
      {"a comma inside quotes", "\"a,b\"\r\n", {"a,b"}},
      {"blanks around an unquoted field", "   hello world   \r\n", {"hello world"}},
      {"blanks inside quotes", "\"   hello world   \"\r\n", {"   hello world   "}},
      {"a quoted field followed by more text", "\"quoted\"x\r\n", {"quoted", "x"}},
      {"an end mark in mid-line", "abc\x1A,def\r\nghi\r\n", {"abc"}},
      {"an end mark at the start",
       "\x1A"
       "abc\r\n",
       {}},
      {"a line of blanks", "   \r\nnext", {"", "next"}},
      {"tabs at the start and at the end", "\tlead,trail\t\r\n", {"lead", "trail\t"}},
      {"NUL bytes", "a\0b,\"c\0d\"\r\n"s, {"ab", "cd"}},
      {"a CR right after a LF", "ab\n\rcd\r\n", {"abcd"}},
      {"a second CR after a LF", "ab\n\r\rcd\r\n", {"ab", "cd"}},
      {"a run of LFs and a CR", "ab\n\n\n\rcd\r\n", {"abcd"}},
      {"line ends inside quotes", "\"a\r\nb\",c\r\n", {"a\r\nb", "c"}},
      {"a quote that is never closed", "\"abc, def\r\n", {"abc, def\r\n"}},
      {"blanks then a comma after quotes", "\"a\"   ,b\r\n", {"a", "b"}},
      {"blanks then a line end after quotes", "\"a\"   \r\nb\r\n", {"a", "b"}},
      {"an empty quoted field", "\"\"\r\n", {""}},
      {"a quote after a leading tab", "\t\"abc\" xyz,next\r\n", {"abc", "next"}},
      {"an unclosed quote after a tab keeps its blanks", "\t\"abc  \r\n", {"abc  "}},
      {"quotes inside an unquoted field", "ab\"cd\",e\r\n", {"ab\"cd\"", "e"}},
      {"a comma first", ",x\r\n", {"", "x"}},
      {"lines ended by CR only", "a\rb\r", {"a", "b"}},
      {"a LF at the start of a field", "x\r\n\n\ny\r\n", {"x", "y"}},
      {"an empty first line", "\r\nrest\r\n", {"", "rest"}},
      {"a title with a comma", "Night Owl, BBS\r\n", {"Night Owl", "BBS"}},
      {"a quoted title with a comma", "\"Night Owl, BBS\"\r\n", {"Night Owl, BBS"}},
      // With 7-byte blocks, what follows these fields lies in the next block.
      {"blanks after quotes running into the next block",
       "x,\"b,c\"   \r\nnext\r\n",
       {"x", "b,c", "next"}},
      {"a line end whose LF is in the next block", "x,abcd\r\nnext\r\n", {"x", "abcd", "next"}},
  };
  return cases;
}

TEST(ReadTextField, ReadsEachFormOfField) {
  TempDirectory directory;
  for (const FieldCase& row : FieldCases()) {
    for (const int recordLength : kRecordLengths) {
      SCOPED_TRACE(std::string(row.what) + ", record length " + std::to_string(recordLength));
      directory.WriteFile("data.txt", row.bytes);
      FileChannels files;
      files.OpenFile("I", 1, "data.txt", recordLength);
      std::vector<std::string> fields;
      // Exactly as many reads as the row has fields, so a field too few raises an error here,
      // which ends the test.
      for (std::size_t i = 0; i < row.fields.size(); ++i) fields.push_back(ReadText(files, 1));
      EXPECT_EQ(fields, row.fields);
      EXPECT_EQ(files.AtEndOfFile(1), row.atEndAfter);
      // One read beyond the listed fields must raise, whatever the end test said. For "one\r\n   "
      // AtEndOfFile gives 0, since blanks remain, and yet the next read finds no field and meets
      // the end.
      EXPECT_EQ(RaisedError([&] { ReadText(files, 1); }), errors::kInputPastEndOfFile);
      files.CloseChannels({1});
    }
  }
}

// Here an end test comes before each read, so a wrong answer from AtEndOfFile would add or lose a
// field. The file with eleven lines gives ten fields, because ReadFieldsUntilEnd stops at its
// default limit of 10.
TEST(ReadTextField, ReadsAsTheUtilityListDoes) {
  TempDirectory directory;
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> fields;
  } cases[] = {
      {"line ends", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
      {"an end mark", "one\r\ntwo\r\nthree\r\n\x1A", {"one", "two", "three"}},
      {"no last line end", "one\r\ntwo\r\nthree", {"one", "two", "three"}},
      {"an empty last line", "one\r\ntwo\r\nthree\r\n\r\n", {"one", "two", "three", ""}},
      {"more than ten lines",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    directory.WriteFile("extfiles.cnf", row.bytes);
    FileChannels files;
    files.OpenFile("I", 1, "extfiles.cnf");
    EXPECT_EQ(ReadFieldsUntilEnd(files, 1), row.fields);
    files.CloseChannels({1});
  }
}

// The longest field that can be read has 32766 characters; one more raises kIllegalFunctionCall.
// The quotes do not count: a quoted field of 32766 characters takes 32768 bytes in the file and is
// still accepted.
TEST(ReadTextField, ReadsLongFieldsUpToTheLimit) {
  TempDirectory directory;
  const struct {
    std::size_t length;
    bool quoted;
    MessageKey error;
  } cases[] = {
      {300, false, 0},
      {300, true, 0},
      {32766, false, 0},
      {32766, true, 0},
      {32767, false, errors::kIllegalFunctionCall},
      {32767, true, errors::kIllegalFunctionCall},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.length) + (row.quoted ? " quoted" : " unquoted"));
    std::string field;
    // The letters run from a to z over and over, so a block that is lost, doubled or out of place
    // at a buffer boundary changes the text and fails the comparison.
    for (std::size_t i = 0; i < row.length; ++i) field += static_cast<char>('a' + i % 26);
    const std::string line = row.quoted ? "\"" + field + "\"" : field;
    directory.WriteFile("long.txt", line + ",next\r\n");
    FileChannels files;
    files.OpenFile("I", 1, "long.txt");
    std::string text;
    EXPECT_EQ(RaisedError([&] { text = ReadText(files, 1); }), row.error);
    if (row.error == 0) {
      EXPECT_EQ(text, field);
      // Shows that the comma after the long field was consumed with it, and that the channel
      // stands at the start of the next field.
      EXPECT_EQ(ReadText(files, 1), "next");
    }
  }
}

// The field has 1048576 characters, far more than 32766, and a comma does follow it. The error
// must come from the length and not from meeting the end of the file.
TEST(ReadTextField, StopsReadingAFieldWithoutEndSoonAfterTheLimit) {
  TempDirectory directory;
  directory.WriteFile("huge.txt", std::string(1 << 20, 'x') + ",next\r\n");
  FileChannels files;
  files.OpenFile("I", 1, "huge.txt");
  EXPECT_EQ(RaisedError([&] { ReadText(files, 1); }), errors::kIllegalFunctionCall);
}

// The end of a statement does not skip to the next line: "second" is still there for the second
// statement, although "first" was read by an earlier one. The name is opened in upper case and
// reaches utils.cnf.
TEST(EndInput, LeavesTheRestOfTheLineForTheNextStatement) {
  TempDirectory directory;
  directory.WriteFile("utils.cnf", "first,second\r\nthird\r\n");
  FileChannels files;
  files.OpenFile("I", 1, "UTILS.CNF");
  EXPECT_EQ(ReadText(files, 1), "first");
  // The rest of the first line and a whole second line are unread, so this is not yet the end.
  EXPECT_EQ(files.AtEndOfFile(1), 0);
  EXPECT_EQ(ReadText(files, 1), "second");
  EXPECT_EQ(ReadText(files, 1), "third");
  EXPECT_EQ(files.AtEndOfFile(1), -1);
}

}  // namespace
}  // namespace kelvane
