#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "datafiles/FileChannel.h"

namespace kelvane {

// The longest field a read accepts; one byte more is error 5.
constexpr std::size_t kMaxFieldLength = 32766;
constexpr std::size_t kFieldPieceLength = 255;

// The bytes of one field, collected 255 at a time and joined, so the length
// limit is checked piece by piece and a field without an end stops being read
// soon after the limit.
class FieldText {
 public:
  void Add(unsigned char byte) {
    piece[pieceLength++] = static_cast<char>(byte);
    if (pieceLength == kFieldPieceLength) Join();
  }
  // The whole field, once the last piece is joined.
  std::string& Finish() {
    Join();
    return text;
  }

 private:
  void Join();

  std::array<char, kFieldPieceLength> piece{};
  std::size_t pieceLength = 0;
  std::string text;
};

// Skips blanks before a field and returns its first byte; the end of the data
// before any byte other than a blank is error 62.
int SkipBlanksBeforeField(FileChannel& channel);

// After a CR that ended a field: takes the LF that follows, if one does.
void TakeLineFeedAfterReturn(FileChannel& channel);

// After a field that did not end at a comma or a line end: skips blanks, then
// takes a comma or a line end, accepts the end of the data, or leaves any
// other byte unread for the next field.
void FinishAfterField(FileChannel& channel);

// Called with a LF just read inside an unquoted field: reads the LFs that
// follow it and a single CR right after them, which do not end the field.
// With keep the LFs are part of the field (a number field), else dropped.
// Returns the byte after them.
int PassLineFeeds(FileChannel& channel, FieldText* keep);

// The next field of an input channel as text.
void ReadTextFieldFrom(FileChannel& channel, std::string& target);

}  // namespace kelvane
