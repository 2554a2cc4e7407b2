#include "datafiles/FieldReader.h"

#include <new>
#include <string_view>

#include "console/KelvaneError.h"

namespace kelvane {

namespace {

constexpr int kBlank = ' ';
constexpr int kQuote = '"';
constexpr int kComma = ',';
constexpr int kReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr int kNul = 0;

// A quoted field: every byte up to the closing quote, which is taken.
void ReadQuotedContent(FileChannel& channel, FieldText& field) {
  for (int byte = ReadByte(channel); byte != kEndOfData && byte != kQuote;
       byte = ReadByte(channel)) {
    if (byte != kNul) field.Add(static_cast<unsigned char>(byte));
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
    byte = ReadByte(channel);
  }
}

// Leading blanks and tabs go; a field that then begins with a quote loses it
// and ends at the next quote; otherwise trailing blanks go and tabs stay.
void CleanUnquoted(std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(0, start);
  if (text.front() == kQuote) {
    const std::size_t closing = text.find('"', 1);
    if (closing != std::string::npos) text.erase(closing);
    text.erase(0, 1);
    return;
  }
  text.erase(text.find_last_not_of(' ') + 1);
}

}  // namespace

void FieldText::Join() {
  if (pieceLength > kMaxFieldLength - text.size()) RaiseError(errors::kIllegalFunctionCall);
  try {
    text.append(piece.data(), pieceLength);
  } catch (const std::bad_alloc&) {
    RaiseError(errors::kOutOfStringSpace);
  }
  pieceLength = 0;
}

int SkipBlanksBeforeField(FileChannel& channel) {
  int byte = ReadByte(channel);
  while (byte == kBlank) byte = ReadByte(channel);
  if (byte == kEndOfData) RaiseError(errors::kInputPastEndOfFile);
  return byte;
}

void TakeLineFeedAfterReturn(FileChannel& channel) {
  const int byte = ReadByte(channel);
  if (byte != kEndOfData && byte != kLineFeed) UnreadByte(channel);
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
  const int first = SkipBlanksBeforeField(channel);
  FieldText field;
  if (first == kQuote) {
    ReadQuotedContent(channel, field);
    std::string& content = field.Finish();
    FinishAfterField(channel);
    target.swap(content);
    return;
  }
  ReadUnquotedContent(channel, first, field);
  std::string& text = field.Finish();
  CleanUnquoted(text);
  target.swap(text);
}

}  // namespace kelvane
