// The key names that the tests write their keys in and failures print them
// in: every key has a name of its own, and the name reads back as that key.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/KeyText.h"

namespace kelvane::testing {
namespace {

// Builds the keys the round trip runs over. No key may be added twice, since the test takes a
// repeated name for two keys sharing it.
std::vector<Key> EveryKey() {
  std::vector<Key> keys;
  std::vector<Modifiers> everyModifiers;
  for (int bits = 0; bits < 8; ++bits) {
    // Bits 0, 1 and 2 stand for Shift, Ctrl and Alt, so 5 gives Shift with Alt and 0 gives no
    // modifier.
    everyModifiers.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0});
  }
  for (int byte = 0; byte < 256; ++byte) keys.push_back(ByteKey(static_cast<std::uint8_t>(byte)));
  // The std::string matters: looping over the bare literal would also visit its terminating zero.
  for (const char alt : std::string("az09AZ")) keys.push_back(ByteKey(alt, {.alt = true}));
  for (int glyph = 1; glyph < 32; ++glyph) {
    keys.push_back(Key{KeyName::kGlyph, static_cast<std::uint8_t>(glyph), 0, {}});
  }
  for (const Modifiers& modifiers : everyModifiers) {
    // The range ends at kNoGlyph, so an enumerator placed after it would go untested.
    for (int name = 1; name <= static_cast<int>(KeyName::kNoGlyph); ++name) {
      const auto keyName = static_cast<KeyName>(name);
      // These two also need a number or a glyph code, so loops of their own add them.
      if (keyName == KeyName::kFunction || keyName == KeyName::kGlyph) continue;
      keys.push_back(NamedKey(keyName, modifiers));
    }
    for (int number = 1; number <= 12; ++number) {
      keys.push_back(FunctionKey(static_cast<std::uint8_t>(number), modifiers));
    }
  }
  return keys;
}

TEST(KeyText, EveryKeyHasANameOfItsOwnThatReadsBackAsIt) {
  std::set<std::string> names;
  for (const Key& key : EveryKey()) {
    const std::string name = KeyText(key);
    SCOPED_TRACE(name);
    EXPECT_TRUE(names.insert(name).second) << "two keys share the name";
    EXPECT_EQ(ParseKeys(name), std::vector<Key>{key});
  }
}

TEST(ParseKeys, ReadsNamesAmongPlainBytes) {
  struct Case {
    std::string text;
    std::vector<Key> keys;
  } const cases[] = {
      {"bb<c-c>", {ByteKey('b'), ByteKey('b'), ByteKey(3)}},
      {"c<ret>p<ret>", {ByteKey('c'), ByteKey(13), ByteKey('p'), ByteKey(13)}},
      {"<s-c-up><f1><a-x>",
       {NamedKey(KeyName::kUp, {.shift = true, .ctrl = true}), FunctionKey(1),
        ByteKey('x', {.alt = true})}},
      {"a<b", {ByteKey('a'), ByteKey('<'), ByteKey('b')}},
      {"<>", {ByteKey('<'), ByteKey('>')}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(ParseKeys(test.text), test.keys);
  }
  // Angle brackets around an unknown name throw, while the empty pair and the unclosed bracket
  // above read as plain bytes.
  EXPECT_THROW(ParseKeys("<nokey>"), std::invalid_argument);
}

}  // namespace
}  // namespace kelvane::testing
