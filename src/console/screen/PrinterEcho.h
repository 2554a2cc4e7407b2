#pragma once

#include <string_view>

namespace kelvane {

// Where the screen sends the bytes that it prints (PutChar, PrintText, and a
// reply's final drawing at Enter), so that they reach the printer while the
// printer echo is on. The editing echo of a reply and the error report are
// never sent.
class PrinterEcho {
 public:
  virtual ~PrinterEcho() = default;
  // May end the program with the printer's error (24, 25, 57).
  virtual void EchoPrinted(std::string_view bytes) = 0;
};

}  // namespace kelvane
