#pragma once

#include <string>
#include <string_view>

#include "console/screen/OutputStream.h"

namespace kelvane::testing {

// Standard output as a string: every byte written, in order, and how often it
// was flushed.
class StringOutputStream : public OutputStream {
 public:
  void Write(std::string_view data) override { bytes.append(data); }
  void Flush() override { ++flushCount; }

  std::string bytes;
  int flushCount = 0;
};

}  // namespace kelvane::testing
