/*
 * These tests cut raw terminal input into tokens with NextInputToken and compare the first token,
 * written out as text by Describe, with a string in a table row. ExpectTokens asks twice for the
 * same bytes, once while more input may come and once after the wait is over, so a row shows both
 * readings of an unfinished sequence. A third argument tells the tokenizer that the bytes continue
 * a sequence whose start was already consumed.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/keys/InputTokens.h"

namespace kelvane {
namespace {

using namespace std::literals;
using Kind = InputToken::Kind;

// The view borrows the span's memory, so it is valid only as long as the bytes the token was cut
// from; Describe copies it into a string at once.
std::string_view Text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A token as text, for the tables: its kind, length and the fields it has.
std::string Describe(const InputToken& token) {
  // Indexed by the numeric value of Kind, so the order must follow the enumerators; a kind added
  // in the middle would shift the names after it.
  static constexpr std::string_view kKinds[] = {"byte",  "character", "csi",    "ss3",
                                                "linux", "string",    "broken", "incomplete"};
  std::string text(kKinds[static_cast<int>(token.kind)]);
  text += " " + std::to_string(token.length);
  switch (token.kind) {
    case Kind::kByte:
      text += " " + std::to_string(token.byte);
      break;
    case Kind::kCharacter:
      text += " U+" + std::to_string(static_cast<std::uint32_t>(token.codePoint));
      break;
    case Kind::kCsi:
      if (token.privateMarker != 0) text += " marker " + std::string(1, char(token.privateMarker));
      text += " [" + std::string(Text(token.parameters)) + "] [" +
              std::string(Text(token.intermediates)) + "] " + char(token.final);
      break;
    case Kind::kSs3:
      text += " [" + std::string(Text(token.parameters)) + "] " + char(token.final);
      break;
    case Kind::kLinuxConsole:
      text += std::string(" ") + char(token.final);
      break;
    case Kind::kString:
      text +=
          std::string(" ") + char(token.introducer) + " [" + std::string(Text(token.text)) + "]";
      break;
    case Kind::kBroken:
      if (token.sequenceGoesOn) text += " goes on";
      break;
    case Kind::kIncomplete:
      break;
  }
  return text;
}

struct Case {
  std::string_view bytes;
  std::string_view waiting;   // the token while more may come
  std::string_view timedOut;  // once the wait is over
};

// Rows hold views, also of strings built in the argument such as std::string(600, 'x'). Those
// temporaries live until the full expression with the call ends, so a row must not be kept longer
// than that.
void ExpectTokens(const std::vector<Case>& cases, bool insideSequence = false) {
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(Describe(NextInputToken(bytes, false, insideSequence)), c.waiting);
    EXPECT_EQ(Describe(NextInputToken(bytes, true, insideSequence)), c.timedOut);
  }
}

TEST(NextInputToken, PlainBytesAndUtf8Characters) {
  // The NUL row needs the sv suffix: made from a plain literal, the view would stop at the first
  // NUL and be empty. The é row reads U+233 because Describe prints code points in decimal.
  ExpectTokens({
      {"a", "byte 1 97", "byte 1 97"},
      {"\r\n", "byte 1 13", "byte 1 13"},
      {"\0"sv, "byte 1 0", "byte 1 0"},
      {"\x7f", "byte 1 127", "byte 1 127"},
      {"\xc3\xa9x", "character 2 U+233", "character 2 U+233"},
      {"\xe2\x86", "incomplete 0", "broken 2"},
      {"\xc3"
       "a",
       "broken 1", "broken 1"},
      {"\x80", "broken 1", "broken 1"},
  });
}

TEST(NextInputToken, EscStandsAloneWhereNoSequenceFollows) {
  ExpectTokens({
      {"\x1b", "incomplete 0", "byte 1 27"},
      {"\x1bx", "byte 1 27", "byte 1 27"},
      {"\x1b\x1b[A", "byte 1 27", "byte 1 27"},
      // an introducer alone, or cut off at once
      {"\x1b[", "incomplete 0", "byte 1 27"},
      {"\x1bO", "incomplete 0", "byte 1 27"},
      {"\x1b[\x03", "byte 1 27", "byte 1 27"},
  });
}

TEST(NextInputToken, CsiWithItsMarkerParametersIntermediatesAndFinal) {
  // Length counts from Esc to the final byte: Esc [ 1 ; 5 C is 6, and the x after it is left for
  // the next call. A cut-off sequence excludes the byte that cut it, so Esc [ 1 followed by byte 3
  // is broken with length 3.
  ExpectTokens({
      {"\x1b[A", "csi 3 [] [] A", "csi 3 [] [] A"},
      {"\x1b[1;5Cx", "csi 6 [1;5] [] C", "csi 6 [1;5] [] C"},
      {"\x1b[?62;22c", "csi 9 marker ? [62;22] [] c", "csi 9 marker ? [62;22] [] c"},
      {"\x1b[?1047;2$y", "csi 11 marker ? [1047;2] [$] y", "csi 11 marker ? [1047;2] [$] y"},
      {"\x1b[<0;10;5M", "csi 10 marker < [0;10;5] [] M", "csi 10 marker < [0;10;5] [] M"},
      {"\x1b[1 q", "csi 5 [1] [ ] q", "csi 5 [1] [ ] q"},
      {"\x1b[97:65;3u", "csi 10 [97:65;3] [] u", "csi 10 [97:65;3] [] u"},
      // rxvt's Shift forms: $ after the parameters is the final
      {"\x1b[2$", "csi 4 [2] [] $", "csi 4 [2] [] $"},
      {"\x1b[1;5", "incomplete 0", "broken 5"},
      // a byte that cannot be in the sequence cuts it off
      {"\x1b[1\x03", "broken 3", "broken 3"},
      {"\x1b[1;\x1b[A", "broken 4", "broken 4"},
  });
}

TEST(NextInputToken, AMalformedSequenceIsBrokenUpToItsFinalByte) {
  ExpectTokens({
      {"\x1b[-1;-1R", "broken 8", "broken 8"},
      {"\x1b[5 70Hq", "broken 7", "broken 7"},
      {"\x1b[-1;", "incomplete 0", "broken 5"},
      {"\x1b[-1\r", "broken 4", "broken 4"},
  });
}

TEST(NextInputToken, AnEndlessSequenceIsBrokenAndGoesOnUpToItsFinalByte) {
  // Of these 5002 bytes one call takes 96 and sets sequenceGoesOn. The next call has to be told so
  // through insideSequence, or the remaining digits would read as typed characters.
  const std::string endless = "\x1b[" + std::string(5000, '1');
  ExpectTokens({{endless, "broken 96 goes on", "broken 96 goes on"},
                {"\x1bO" + std::string(200, '5'), "broken 96 goes on", "broken 96 goes on"}});
  ExpectTokens(
      {
          {"1111", "broken 4 goes on", "broken 4"},
          {"11;1Rab", "broken 5", "broken 5"},
          {"1 $y", "broken 4", "broken 4"},
          // a byte that cannot be in a sequence ends it and starts the next token
          {"11\r", "broken 2", "broken 2"},
          {"\x1b[A", "csi 3 [] [] A", "csi 3 [] [] A"},
      },
      true);
}

TEST(NextInputToken, Ss3AndTheLinuxConsolesFunctionKeys) {
  ExpectTokens({
      {"\x1bOP", "ss3 3 [] P", "ss3 3 [] P"},
      {"\x1bO5C", "ss3 4 [5] C", "ss3 4 [5] C"},
      {"\x1bO5", "incomplete 0", "broken 3"},
      {"\x1bO\x03", "broken 2", "broken 2"},
      {"\x1b[[A", "linux 4 A", "linux 4 A"},
      {"\x1b[[", "incomplete 0", "broken 3"},
      {"\x1b[[1", "broken 3", "broken 3"},
  });
}

TEST(NextInputToken, DcsOscAndApcStringsUpToTheirTerminator) {
  // While no terminator has come the token stays incomplete, and the timeout gives up only the
  // Esc, length 1, so the bytes after it are read again as ordinary input. The 600-character
  // string gets that result even before the timeout.
  ExpectTokens({
      {"\x1bP1$r0m\x1b\\x", "string 9 P [1$r0m]", "string 9 P [1$r0m]"},
      // kitty's answer to a graphics command, come after the program that asked
      {"\x1b_Gi=1;OK\x1b\\", "string 11 _ [Gi=1;OK]", "string 11 _ [Gi=1;OK]"},
      {"\x1b_Gi=1;OK", "incomplete 0", "byte 1 27"},
      {"\x1b]11;rgb:0/0/0\x07", "string 15 ] [11;rgb:0/0/0]", "string 15 ] [11;rgb:0/0/0]"},
      {"\x1b]0;t\x1b\\", "string 7 ] [0;t]", "string 7 ] [0;t]"},
      // BEL ends only OSC
      {"\x1bPa\x07", "incomplete 0", "byte 1 27"},
      {"\x1bP1$r", "incomplete 0", "byte 1 27"},
      {"\x1bP1$r\x1b", "incomplete 0", "byte 1 27"},
      // an Esc that is no terminator: the string is none, and its Esc stands alone
      {"\x1bP1\x1b[A", "byte 1 27", "byte 1 27"},
      {"\x1bP" + std::string(600, 'x'), "byte 1 27", "byte 1 27"},
  });
}

}  // namespace
}  // namespace kelvane
