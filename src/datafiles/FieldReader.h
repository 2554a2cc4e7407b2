#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/KelvaneError.h"
#include "datafiles/FileChannel.h"

namespace kelvane {

// The longest field a read accepts; one byte more is error 5.
constexpr std::size_t kMaxFieldLength = 32766;
constexpr std::size_t kFieldPieceLength = 255;

// The bytes of one field, collected 255 at a time in a piece that is joined
// to the field when it is full and at the end of the field. The length limit
// is checked at every join, so a field without an end stops being read soon
// after the limit. A field of one piece is never copied before it is stored.
class FieldText {
 public:
  void Add(unsigned char byte) {
    piece[pieceLength] = static_cast<char>(byte);
    Added(1);
  }
  // Room for bytes written straight into the piece; at most RoomInPiece()
  // bytes, then Added with their count.
  char* PieceEnd() { return piece.data() + pieceLength; }
  std::size_t RoomInPiece() const { return kFieldPieceLength - pieceLength; }
  void Added(std::size_t count) {
    pieceLength += count;
    if (pieceLength == kFieldPieceLength) Join();
  }
  // The whole field; valid while the collector lives.
  std::string_view Finish() {
    if (joined.empty()) return {piece.data(), pieceLength};
    Join();
    return joined;
  }

 private:
  void Join();

  // Only the first pieceLength bytes are ever read.
  std::array<char, kFieldPieceLength> piece;
  std::size_t pieceLength = 0;
  std::string joined;
};

// The bytes that end a run of ordinary bytes in a field.
class StopBytes {
 public:
  constexpr explicit StopBytes(std::string_view bytes) {
    for (const char c : bytes) stops[static_cast<unsigned char>(c)] = true;
    stops[0x1A] = true;  // the end mark always stops
  }
  constexpr bool operator[](unsigned char byte) const { return stops[byte]; }

 private:
  std::array<bool, 256> stops{};
};

// Adds to a field the ordinary bytes that wait in the channel's buffer, up to
// the first stop byte, the end of the block or the end of the field's piece,
// as ReadByte would hand them out one by one; the stop byte stays unread.
inline void TakeOrdinaryBytes(FileChannel& channel, FieldText& field, const StopBytes& stops) {
  const unsigned char* const begin = channel.buffer.data() + channel.used;
  const unsigned char* const end =
      begin + std::min<std::size_t>(channel.filled - channel.used, field.RoomInPiece());
  const unsigned char* next = begin;
  char* out = field.PieceEnd();
  while (next != end && !stops[*next]) *out++ = static_cast<char>(*next++);
  const auto count = static_cast<std::size_t>(next - begin);
  channel.used = static_cast<std::uint16_t>(channel.used + count);
  field.Added(count);
}

// Skips blanks before a field and returns its first byte; the end of the data
// before any byte other than a blank is error 62.
inline int SkipBlanksBeforeField(FileChannel& channel) {
  int byte = ReadByte(channel);
  while (byte == ' ') byte = ReadByte(channel);
  if (byte == kEndOfData) RaiseError(errors::kInputPastEndOfFile);
  return byte;
}

// After a CR that ended a field: takes the LF that follows, if one does.
inline void TakeLineFeedAfterReturn(FileChannel& channel) {
  const int byte = ReadByte(channel);
  if (byte != kEndOfData && byte != '\n') UnreadByte(channel);
}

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
