#include <cassert>
#include <memory>
#include <string>
#include <string_view>

#include "common/KelvaneError.h"
#include "datafiles/FieldReader.h"
#include "datafiles/FileChannel.h"
#include "datafiles/FileChannels.h"
#include "datafiles/NumberText.h"

namespace kelvane {

namespace {

constexpr StopBytes kNumberStops(std::string_view(" ,\r\n\0", 5));

// A number field runs to a blank, a comma, a CR or the end of the data. LFs
// stay in its text; a single CR right after them does not end it.
std::string_view ReadNumberText(FileChannel& channel, FieldText& field) {
  int byte = SkipBlanksBeforeField(channel);
  bool endedAtBlank = false;
  while (byte != kEndOfData) {
    if (byte == ',') break;
    if (byte == '\r') {
      TakeLineFeedAfterReturn(channel);
      break;
    }
    if (byte == ' ') {
      endedAtBlank = true;
      break;
    }
    if (byte == '\n') {
      byte = PassLineFeeds(channel, &field);
      continue;
    }
    if (byte != 0) field.Add(static_cast<unsigned char>(byte));
    TakeOrdinaryBytes(channel, field, kNumberStops);
    byte = ReadByte(channel);
  }
  const std::string_view text = field.Finish();
  if (endedAtBlank) FinishAfterField(channel);
  return text;
}

}  // namespace

void FileChannels::ReadNumberField(float& target) {
  assert(current != nullptr && current->mode == ChannelMode::kInput);
  FieldText field;
  const ParsedNumber parsed = ParseNumber(ReadNumberText(*current, field));
  if (parsed.error != 0) RaiseError(parsed.error);
  target = parsed.value;
}

void FileChannels::SelectOutput(int channelNumber) {
  FileChannel& channel = OpenChannel(channelNumber);
  if (channel.mode != ChannelMode::kOutput) RaiseError(errors::kBadFileMode);
  current = &channel;
}

void FileChannels::WriteNumberLine(float value) {
  assert(current != nullptr && current->mode == ChannelMode::kOutput);
  const std::string line = FormatNumber(value) + " \r\n";
  // Out of the table while its bytes go in: a write-out that fails releases
  // the channel, closing it and removing its new file, before the error
  // follows, so nothing half-written can be put in the old file's place.
  const std::size_t number = current->channelNumber;
  std::unique_ptr<FileChannel> channel = std::move(channels[number]);
  current = nullptr;
  for (const char byte : line) PutByte(*channel, static_cast<unsigned char>(byte));
  channels[number] = std::move(channel);
}

}  // namespace kelvane
