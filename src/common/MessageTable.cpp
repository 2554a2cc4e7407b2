/*
 * Turns a message key into its text by a linear search through one constant table. Error numbers
 * are stored shifted up by 0x1000, so MessageText first moves a key below 256 into that group and
 * leaves other keys as they are. FindEntry then walks the table up to its end entry, and a miss
 * falls back to the text of error 255. MessageTable gives out the same entries in the same order.
 */
#include "common/MessageTable.h"

#include <array>

namespace kelvane {
namespace {

// Added to an error number to form its table key: error 5 is stored as 0x1005, error 255 as
// 0x10FF.
constexpr MessageKey kErrorGroup = 0x1000;

// Texts that start with CR LF or hold line ends carry them as part of the text.
constexpr auto kMessageTable = std::to_array<MessageEntry>({
    {kErrorGroup + 2, "Syntax error"},
    {kErrorGroup + 3, "RETURN without GOSUB"},
    {kErrorGroup + 4, "Out of DATA"},
    {kErrorGroup + 5, "Illegal function call"},
    {kErrorGroup + 6, "Overflow"},
    {kErrorGroup + 7, "Out of memory"},
    {kErrorGroup + 9, "Subscript out of range"},
    {kErrorGroup + 10, "Duplicate definition"},
    {kErrorGroup + 11, "Division by zero"},
    {kErrorGroup + 13, "Type mismatch"},
    {kErrorGroup + 14, "Out of string space"},
    {kErrorGroup + 16, "String formula too complex"},
    {kErrorGroup + 19, "No RESUME"},
    {kErrorGroup + 20, "RESUME without error"},
    {kErrorGroup + 24, "Device timeout"},
    {kErrorGroup + 25, "Device fault"},
    {kErrorGroup + 27, "Out of paper"},
    {kErrorGroup + 39, "CASE ELSE expected"},
    {kErrorGroup + 40, "Variable required"},
    {kErrorGroup + 50, "FIELD overflow"},
    {kErrorGroup + 51, "Internal error"},
    {kErrorGroup + 52, "Bad file name or number"},
    {kErrorGroup + 53, "File not found"},
    {kErrorGroup + 54, "Bad file mode"},
    {kErrorGroup + 55, "File already open"},
    {kErrorGroup + 56, "FIELD statement active"},
    {kErrorGroup + 57, "Device I/O error"},
    {kErrorGroup + 58, "File already exists"},
    {kErrorGroup + 59, "Bad record length"},
    {kErrorGroup + 61, "Disk full"},
    {kErrorGroup + 62, "Input past end of file"},
    {kErrorGroup + 63, "Bad record number"},
    {kErrorGroup + 64, "Bad file name"},
    {kErrorGroup + 67, "Too many files"},
    {kErrorGroup + 68, "Device unavailable"},
    {kErrorGroup + 69, "Communication-buffer overflow"},
    {kErrorGroup + 70, "Permission denied"},
    {kErrorGroup + 71, "Disk not ready"},
    {kErrorGroup + 72, "Disk-media error"},
    {kErrorGroup + 73, "Advanced feature unavailable"},
    {kErrorGroup + 74, "Rename across disks"},
    {kErrorGroup + 75, "Path/File access error"},
    {kErrorGroup + 76, "Path not found"},
    {kErrorGroup + 255, "Unprintable error"},
    {0x8000, "Redo from start"},
    {0x8001, "Bytes free\r"},
    {0x8006, "Random-number seed (-32768 to 32767)"},
    {0x8007, "Hit any key to return to system"},
    {0x8008, " in "},
    {0x8009, " of "},
    {0x800A, "line "},
    {0x800B, "module "},
    {0x800C, " at address "},
    {0x800D, "*Break*"},
    {0x9000, "String space corrupt"},
    {0x9005, "Error in EXE file"},
    {0x9006, "STOP"},
    {0x9007, "Out of stack space"},
    {0x9400, "No line number in "},
    {0x9800, "Requires DOS 2.10 or later"},
    {0x9801, "Error during runtime initialization"},
    {0x9802, "Out of memory"},
    {0x9803, "DOS memory-arena error"},
    {0x9804, "Far heap corrupt"},
    {0x9AFF, "\r\nrun-time error "},
    {0x9A00, "R6000\r\n- stack overflow\r\n"},
    {0x9A02, "R6002\r\n- floating point not loaded\r\n"},
    {0x9A03, "R6003\r\n- integer divide by 0\r\n"},
    {0x9A08, "R6008\r\n- not enough space for arguments\r\n"},
    {0x9A09, "R6009\r\n- not enough space for environment\r\n"},
    {0x9A0C, "R6012\r\n- illegal near pointer use\r\n"},
    {0x9A0D, "R6013\r\n- illegal far pointer use\r\n"},
    {0x9A0E, "R6014\r\n- control-BREAK encountered\r\n"},
    {0x9A0F, "R6015\r\n- unexpected interrupt\r\n"},
    {0x9A05, "\r\nrun-time error R6005\r\n- not enough memory on exec\r\n$"},
    {0x9A06, "\r\nrun-time error R6006\r\n- bad format on exec\r\n$"},
    {0x9A07, "\r\nrun-time error R6007\r\n- bad environment on exec\r\n$"},
    {messages::kEndOfTable, ""},
});

}  // namespace

// The view covers static data, so it stays valid for the whole run; its size counts the end entry
// too.
std::span<const MessageEntry> MessageTable() { return kMessageTable; }

namespace {

// The keys are not in ascending order (0x9AFF stands before 0x9A00, 0x9A05 after 0x9A0F), so the
// search goes entry by entry; a binary search could miss some.
const MessageEntry* FindEntry(MessageKey wanted) {
  for (const MessageEntry& entry : kMessageTable) {
    // Tested before the match, so asking for 0xFFFF itself gives nullptr and not the end entry.
    if (entry.key == messages::kEndOfTable) break;
    if (entry.key == wanted) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string MessageText(MessageKey key) {
  // Key 53 becomes 0x1035 and finds "File not found", while 0x800D is looked up unchanged. The sum
  // is an int, hence the cast back.
  const MessageKey wanted = key < 256 ? static_cast<MessageKey>(kErrorGroup + key) : key;
  const MessageEntry* entry = FindEntry(wanted);
  // Key 8 becomes 0x1008, which has no entry, and so ends up here. The entry for 255 must stay in
  // the table, since the next line dereferences the result without another test.
  if (entry == nullptr) entry = FindEntry(kErrorGroup + errors::kUnprintableError);
  return std::string(entry->text);
}

}  // namespace kelvane
