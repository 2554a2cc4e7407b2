#pragma once

#include <string_view>

namespace kelvane {

// Standard output as a byte stream, for when it is not the terminal (step 12
// of the screen) and for the direct writes of the error report.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() = 0;
};

}  // namespace kelvane
