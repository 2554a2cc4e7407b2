/*
 * Pins how bytes are made harmless for a terminal, in two parts. QuotedForTerminal is checked on
 * whole results, its second argument saying whether the locale is UTF-8. StandsForItself is the
 * stricter check on the plain text.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/text/QuotedText.h"

namespace kelvane {
namespace {

TEST(QuotedForTerminal, WritesEveryByteThatCouldActOnATerminalAsAnEscape) {
  // The NUL case gives its length, 8, since a bare literal would end at the NUL. 0x9B is octal
  // 233, so with 2J after it the result reads \2332J.
  const struct {
    std::string bytes;
    bool utf8;
    std::string quoted;
  } cases[] = {
      {"board", true, "'board'"},
      {"", true, "''"},
      {"/x\x1B]0;T\a", true, "'/x\\033]0;T\\a'"},
      {"a\tb\nc\rd\b\v\f", true, "'a\\tb\\nc\\rd\\b\\v\\f'"},
      {std::string("nul\0del\x7F", 8), true, "'nul\\000del\\177'"},
      {"it's a\\b", true, "'it\\'s a\\\\b'"},
      // Printable characters past ASCII stay in a UTF-8 locale only.
      {"caf\xC3\xA9", true, "'caf\xC3\xA9'"},
      {"caf\xC3\xA9", false, "'caf\\303\\251'"},
      // C1 controls (CSI as U+009B) and bytes that are no character never stay.
      {"\xC2\x9B"
       "2J",
       true, "'\\302\\2332J'"},
      {"\x9B"
       "2J",
       true, "'\\2332J'"},
      {"\xC3", true, "'\\303'"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.quoted);
    EXPECT_EQ(QuotedForTerminal(testCase.bytes, testCase.utf8), testCase.quoted);
  }
}

TEST(StandsForItself, IsPrintableAsciiWithoutQuoteOrBackslash) {
  EXPECT_TRUE(StandsForItself("/usr/bin/sh -x"));
  EXPECT_TRUE(StandsForItself(""));
  // No locale is passed, so UTF-8 letters fail here even though quoting can keep them.
  for (const char* text : {"it's", "a\\b", "\x1b[2J", "tab\t", "caf\xC3\xA9", "del\x7F"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(StandsForItself(text));
  }
}

}  // namespace
}  // namespace kelvane
