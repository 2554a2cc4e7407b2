/*
 * Checks how a typed value becomes the bytes of a board file field, or is refused. TextFieldForm
 * and NumberFieldForm return the bytes or a refusal, and the tests write accepted bytes to a file
 * and read them through FileChannels. A form is right only if the reader returns the value that
 * went in, so the expected bytes and the reading rules must stay in step.
 */
#include "control/setup/FieldForms.h"

#include <gtest/gtest.h>

#include <string>

#include "datafiles/FileChannels.h"
#include "support/TempDirectory.h"

namespace kelvane {
namespace {

enum class Form { kAsItStands, kQuoted, kRefused };

struct TextCase {
  std::string value;
  Form form;
};

// Every written form is read back through the file layer, between two other
// fields, as a board file holds it.
TEST(TextFieldForm, WritesEachValueSoThatTheReaderGivesItBack) {
  // Quotes are added for a comma and for blanks or a tab that the reader would drop. A quoted
  // field cannot hold a quote of its own, so say "a,b" is refused while say "hi" twice stands
  // unquoted. The explicit length 8 keeps the NUL byte inside its string. The longest accepted
  // value here is 32766 bytes; one more is refused.
  const TextCase cases[] = {
      {"echo hello", Form::kAsItStands},
      {"say \"hi\" twice", Form::kAsItStands},
      {"tab at the end\t", Form::kAsItStands},
      {"", Form::kAsItStands},
      {"a,b", Form::kQuoted},
      {"  leading blanks", Form::kQuoted},
      {"\tleading tab", Form::kQuoted},
      {"trailing blanks  ", Form::kQuoted},
      {"   ", Form::kQuoted},
      {std::string("caf\x82 \xB0\xDB"), Form::kAsItStands},
      {"\"quoted at the start", Form::kRefused},
      {"say \"a,b\"", Form::kRefused},
      {" \"x\"", Form::kRefused},
      {std::string("end\x1Amark"), Form::kRefused},
      {std::string("nul\0byte", 8), Form::kRefused},
      {"two\r\nlines", Form::kRefused},
      {"lf\nalone", Form::kRefused},
      {std::string(32766, 'x'), Form::kAsItStands},
      {std::string(32767, 'x'), Form::kRefused},
  };
  for (const TextCase& test : cases) {
    // Keeps the trace short for the values of over 32000 bytes.
    SCOPED_TRACE(test.value.substr(0, 40));
    const FieldForm form = TextFieldForm(test.value, false);
    if (test.form == Form::kRefused) {
      // A refusal must come with no bytes, so that a caller cannot write half a field.
      EXPECT_FALSE(form.refusal.empty());
      EXPECT_TRUE(form.bytes.empty());
      continue;
    }
    ASSERT_EQ(form.refusal, "");
    EXPECT_EQ(form.bytes, test.form == Form::kQuoted ? "\"" + test.value + "\"" : test.value);
    const testing::TempDirectory directory;
    // The neighbours show a form that swallows the next field or leaves part of itself behind:
    // either would shift "after" out of the third read.
    directory.WriteFile("board.cnf", "before\r\n" + form.bytes + "\r\nafter\r\n");
    FileChannels files;
    files.OpenFile("I", 1, "board.cnf");
    std::string fields[3];
    for (std::string& field : fields) {
      files.SelectInput(1);
      files.ReadTextField(field);
      files.EndInput();
    }
    // The end must come right after the third field, so the value has not split into two.
    EXPECT_EQ(files.AtEndOfFile(1), -1);
    files.CloseChannels();
    EXPECT_EQ(fields[0], "before");
    EXPECT_EQ(fields[1], test.value);
    EXPECT_EQ(fields[2], "after");
  }
}

// An empty field with nothing after it is no field: it needs its quotes.
TEST(TextFieldForm, QuotesAnEmptyValueThatEndsTheData) {
  const FieldForm form = TextFieldForm("", true);
  ASSERT_EQ(form.bytes, "\"\"");
  const testing::TempDirectory directory;
  // The data ends at the closing quote, with no line end after it.
  directory.WriteFile("board.cnf", "first," + form.bytes);
  FileChannels files;
  files.OpenFile("I", 1, "board.cnf");
  std::string first;
  // A starting text other than the expected one shows that the read really stored an empty string.
  std::string second = "unread";
  files.SelectInput(1);
  files.ReadTextField(first);
  files.ReadTextField(second);
  files.EndInput();
  files.CloseChannels();
  EXPECT_EQ(second, "");
}

struct NumberCase {
  std::string text;
  std::string written;  // empty: refused
  float value;
};

TEST(NumberFieldForm, WritesTheNumberAsTheColourSaveDoesOrRefuses) {
  // A number is written with a blank after it and a blank or minus sign before it: 14 gives " 14 "
  // and -3 gives "-3 ". Other spellings are normalised, so &HF becomes 15 and 1e1 becomes 10.
  // Trailing letters, as in 12abc, refuse the whole text.
  const NumberCase cases[] = {
      {"14", " 14 ", 14.0f},
      {" 7 ", " 7 ", 7.0f},
      {"7.5", " 7.5 ", 7.5f},
      {"&HF", " 15 ", 15.0f},
      {"-3", "-3 ", -3.0f},
      {"1e1", " 10 ", 10.0f},
      {"abc", "", 0.0f},
      {"12abc", "", 0.0f},
      {"", "", 0.0f},
      {"1E39", "", 0.0f},
      {"31.499998", "", 0.0f},
  };
  for (const NumberCase& test : cases) {
    SCOPED_TRACE(test.text);
    const FieldForm form = NumberFieldForm(test.text);
    EXPECT_EQ(form.bytes, test.written);
    // Bytes and refusal exclude each other: one of them is empty exactly when the other is not.
    EXPECT_EQ(form.refusal.empty(), !test.written.empty());
    if (test.written.empty()) continue;
    const testing::TempDirectory directory;
    directory.WriteFile("COLORS.CHG", form.bytes + "\r\n 1 \r\n");
    FileChannels files;
    files.OpenFile("I", 1, "COLORS.CHG");
    // No case expects -1, so a read that leaves the variable untouched fails the comparison.
    float value = -1.0f;
    files.SelectInput(1);
    files.ReadNumberField(value);
    files.EndInput();
    files.CloseChannels();
    EXPECT_EQ(value, test.value);
  }
}

}  // namespace
}  // namespace kelvane
