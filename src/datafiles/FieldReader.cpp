#include "datafiles/FieldReader.h"

#include <new>
#include <string_view>

#include "common/KelvaneError.h"

namespace kelvane {

namespace {

constexpr int kBlank = ' ';
constexpr int kQuote = '"';
constexpr int kComma = ',';
constexpr int kReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr int kNul = 0;

constexpr StopBytes kQuotedStops(std::string_view("\"\0", 2));
constexpr StopBytes kUnquotedStops(std::string_view(",\r\n\0", 4));

// A quoted field: every byte up to the closing quote, which is taken.
void ReadQuotedContent(FileChannel& channel, FieldText& field) {
  for (int byte = ReadByte(channel); byte != kEndOfData && byte != kQuote;
       byte = ReadByte(channel)) {
    if (byte != kNul) field.Add(static_cast<unsigned char>(byte));
    TakeOrdinaryBytes(channel, field, kQuotedStops);
  }
}

// An unquoted field from its first byte to a comma, a CR that ends the line,
// or the end of the data, taking the comma or the line end.
void ReadUnquotedContent(FileChannel& channel, int byte, FieldText& field) {
  while (byte != kEndOfData) {
    if (byte == kComma) return;
    if (byte == kReturn) {
      TakeLineFeedAfterReturn(channel);
      return;
    }
    if (byte == kLineFeed) {
      byte = PassLineFeeds(channel, nullptr);
      continue;
    }
    if (byte != kNul) field.Add(static_cast<unsigned char>(byte));
    TakeOrdinaryBytes(channel, field, kUnquotedStops);
    byte = ReadByte(channel);
  }
}

// Leading blanks and tabs go; a field that then begins with a quote loses it
// and ends at the next quote; otherwise trailing blanks go and tabs stay.
std::string_view CleanUnquoted(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == kBlank || text[start] == '\t')) ++start;
  if (start < text.size() && text[start] == kQuote) {
    const std::string_view quoted = text.substr(start + 1);
    return quoted.substr(0, quoted.find('"'));
  }
  std::size_t end = text.size();
  while (end > start && text[end - 1] == kBlank) --end;
  return text.substr(start, end - start);
}

void Store(std::string_view text, std::string& target) {
  try {
    target.assign(text);
  } catch (const std::bad_alloc&) {
    RaiseError(errors::kOutOfStringSpace);
  }
}

std::string_view BytesBetween(const unsigned char* begin, const unsigned char* end) {
  return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

// Most fields lie whole in the block already read and hold nothing that the
// byte-by-byte reader treats specially: such a field is scanned in place and
// stored in one assignment, without the collector or a call per byte. Anything
// else (a LF, a NUL, a 0x1A, the block ending before the field does, the end
// of the data) leaves the channel untouched and returns false, and the full
// reader reads the field from the same place, so the result is the same.
bool ReadFieldInBlock(FileChannel& channel, std::string& target) {
  if (channel.atEnd) return false;
  const unsigned char* const block = channel.buffer.data();
  const unsigned char* const end = block + channel.filled;
  const unsigned char* first = block + channel.used;
  while (first != end && *first == kBlank) ++first;
  if (first == end) return false;
  const bool quoted = *first == kQuote;
  const unsigned char* const begin = quoted ? first + 1 : first;
  const StopBytes& stops = quoted ? kQuotedStops : kUnquotedStops;
  const unsigned char* stop = begin;
  while (stop != end && !stops[*stop]) ++stop;
  if (stop == end || static_cast<std::size_t>(stop - begin) > kMaxFieldLength) return false;
  const std::string_view text = BytesBetween(begin, stop);
  const int stopByte = *stop;
  if (quoted ? stopByte != kQuote : stopByte != kComma && stopByte != kReturn) return false;

  // The stop byte is taken: the closing quote, the comma or the CR. The text
  // is stored before anything more is read, because reading on may refill the
  // block that the text still lies in.
  channel.used = static_cast<std::uint16_t>(stop + 1 - block);
  if (quoted) {
    Store(text, target);
    FinishAfterField(channel);
    return true;
  }
  Store(CleanUnquoted(text), target);
  if (stopByte == kReturn) TakeLineFeedAfterReturn(channel);
  return true;
}

}  // namespace

void FieldText::Join() {
  if (pieceLength > kMaxFieldLength - joined.size()) RaiseError(errors::kIllegalFunctionCall);
  try {
    joined.append(piece.data(), pieceLength);
  } catch (const std::bad_alloc&) {
    RaiseError(errors::kOutOfStringSpace);
  }
  pieceLength = 0;
}

void FinishAfterField(FileChannel& channel) {
  int byte = ReadByte(channel);
  while (byte == kBlank) byte = ReadByte(channel);
  if (byte == kReturn) {
    TakeLineFeedAfterReturn(channel);
  } else if (byte != kComma && byte != kEndOfData) {
    UnreadByte(channel);
  }
}

int PassLineFeeds(FileChannel& channel, FieldText* keep) {
  if (keep) keep->Add(kLineFeed);
  int byte = ReadByte(channel);
  while (byte == kLineFeed) {
    if (keep) keep->Add(kLineFeed);
    byte = ReadByte(channel);
  }
  if (byte == kReturn) byte = ReadByte(channel);
  return byte;
}

void ReadTextFieldFrom(FileChannel& channel, std::string& target) {
  if (ReadFieldInBlock(channel, target)) return;
  const int first = SkipBlanksBeforeField(channel);
  FieldText field;
  if (first == kQuote) {
    ReadQuotedContent(channel, field);
    const std::string_view content = field.Finish();
    FinishAfterField(channel);
    Store(content, target);
    return;
  }
  ReadUnquotedContent(channel, first, field);
  Store(CleanUnquoted(field.Finish()), target);
}

}  // namespace kelvane
