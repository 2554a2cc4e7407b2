#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/KelvaneError.h"

namespace kelvane {

struct MessageEntry {
  MessageKey key;
  std::string_view text;
};

// Every text of the process layer in its fixed order; the last entry has the
// key 0xFFFF and ends the table.
std::span<const MessageEntry> MessageTable();

// The text of a key: an error number below 256 is looked up as 0x1000 + number;
// a key without an entry gives the text of error 255, "Unprintable error".
std::string MessageText(MessageKey key);

}  // namespace kelvane
