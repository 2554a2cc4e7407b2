#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/KelvaneError.h"
#include "datafiles/FileChannels.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {

// The error number a call raises; 0 when it returns normally.
template <typename Call>
MessageKey RaisedError(Call&& call) {
  try {
    call();
  } catch (const KelvaneError& error) {
    return error.Key();
  }
  return 0;
}

// One read statement with one text read.
inline std::string ReadText(FileChannels& files, int channel) {
  std::string text;
  files.SelectInput(channel);
  files.ReadTextField(text);
  files.EndInput();
  return text;
}

// One read statement with one number read.
inline float ReadNumber(FileChannels& files, int channel) {
  float value = -1.0f;
  files.SelectInput(channel);
  files.ReadNumberField(value);
  files.EndInput();
  return value;
}

// Text fields read as the utility list is: an end test before each of up to
// `limit` reads.
inline std::vector<std::string> ReadFieldsUntilEnd(FileChannels& files, int channel,
                                                   int limit = 10) {
  std::vector<std::string> fields;
  for (int i = 0; i < limit && files.AtEndOfFile(channel) == 0; ++i) {
    fields.push_back(ReadText(files, channel));
  }
  return fields;
}


}  // namespace kelvane::testing
