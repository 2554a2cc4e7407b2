/*
 * Checks the lookup of message texts by key and the order of the table that holds them, including
 * the one fallback text for keys without an entry.
 */
#include <gtest/gtest.h>

#include "common/MessageTable.h"

namespace kelvane {
namespace {

TEST(MessageText, LooksUpErrorNumbersInTheirGroup) {
  EXPECT_EQ(MessageText(53), "File not found");
  EXPECT_EQ(MessageText(62), "Input past end of file");
  EXPECT_EQ(MessageText(75), "Path/File access error");
  EXPECT_EQ(MessageText(2), "Syntax error");
}

TEST(MessageText, KeysWithoutAnEntryAreUnprintable) {
  // The keys below 256 are gaps among the error numbers; the last two show that a gap in another
  // group falls back in the same way.
  for (MessageKey key : {MessageKey{1}, MessageKey{8}, MessageKey{60}, MessageKey{77},
                         MessageKey{254}, MessageKey{0x8002}, MessageKey{0x9001}}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(MessageText(key), "Unprintable error");
  }
  EXPECT_EQ(MessageText(255), "Unprintable error");
}

TEST(MessageText, OtherGroupsHoldTheirTextsByteForByte) {
  EXPECT_EQ(MessageText(0x8000), "Redo from start");
  EXPECT_EQ(MessageText(0x8001), "Bytes free\r");
  EXPECT_EQ(MessageText(0x8007), "Hit any key to return to system");
  EXPECT_EQ(MessageText(0x800B), "module ");
  EXPECT_EQ(MessageText(0x800C), " at address ");
  EXPECT_EQ(MessageText(0x800D), "*Break*");
  EXPECT_EQ(MessageText(0x9800), "Requires DOS 2.10 or later");
  EXPECT_EQ(MessageText(0x9AFF), "\r\nrun-time error ");
  EXPECT_EQ(MessageText(0x9A03), "R6003\r\n- integer divide by 0\r\n");
}

TEST(MessageTable, HoldsTheErrorGroupInOrderAndEndsWithTheEndKey) {
  const auto table = MessageTable();
  int errorEntries = 0;
  // Lies below the keys of the group, so the first entry passes too. The strict comparison also
  // rules out duplicates.
  MessageKey previous = 0;
  for (const MessageEntry& entry : table) {
    // Keeps the high byte only: 0x1035 gives 0x1000 and is counted, 0x8000 is skipped.
    if ((entry.key & 0xFF00) != 0x1000) continue;
    EXPECT_GT(entry.key, previous);
    previous = entry.key;
    ++errorEntries;
  }
  EXPECT_EQ(errorEntries, 44);
  EXPECT_EQ(table.back().key, 0xFFFF);
}

}  // namespace
}  // namespace kelvane
