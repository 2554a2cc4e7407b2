#include "datafiles/NumberFields.h"

#include <string_view>

#include "common/KelvaneError.h"
#include "datafiles/FieldReader.h"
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

void ReadNumberFieldFrom(FileChannel& channel, float& target) {
  FieldText field;
  const ParsedNumber parsed = ParseNumber(ReadNumberText(channel, field));
  if (parsed.error != 0) RaiseError(parsed.error);
  target = parsed.value;
}

void ReadNumberFieldTextFrom(FileChannel& channel, std::string& target) {
  FieldText field;
  target = ReadNumberText(channel, field);
}

std::string NumberLine(float value) { return FormatNumber(value) + " \r\n"; }

float NumberAsReadBack(float value) {
  const ParsedNumber parsed = ParseNumber(FormatNumber(value));
  if (parsed.error != 0) RaiseError(parsed.error);
  return parsed.value;
}

}  // namespace kelvane
