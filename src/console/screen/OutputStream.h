#pragma once

#include <string_view>

namespace kelvane {

// Standard output as a byte stream: where printed text goes when standard
// output is not the terminal, and where the error report goes when it is redirected.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() = 0;
};

}  // namespace kelvane
