#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys/KeyDecoder.h"
#include "console/keys/KeySequences.h"
#include "support/KeyText.h"

namespace kelvane {
namespace {

// A row that an earlier one hides in every dialect it belongs to, or whose
// bytes are not written as the decoder builds them from what came (parameters
// as plain numbers: ESC [ 3 ~, never ESC [ 03 ~), would never be read.
TEST(KeySequences, EveryRowIsReadInADialectItBelongsTo) {
  for (const KeySequence& row : KeySequences()) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.bytes)));
    bool read = false;
    for (const SequenceDialect dialect : kSequenceDialects) {
      if (!Holds(row.dialects, dialect)) continue;
      const bool asWritten = FindKeySequence(row.bytes, dialect, true) == &row;
      read = read || asWritten || FindKeySequence(row.bytes, dialect, false) == &row;
      if (!asWritten) continue;
      const std::vector<std::uint8_t> bytes(row.bytes.begin(), row.bytes.end());
      const DecodedInput decoded = DecodeKey(bytes, false, {.sequences = dialect});
      EXPECT_EQ(decoded.kind, DecodedInput::Kind::kKey);
      EXPECT_EQ(decoded.length, bytes.size());
      EXPECT_EQ(decoded.key, row.key);
    }
    EXPECT_TRUE(read);
  }
}

}  // namespace
}  // namespace kelvane
