/*
 * Builds respelled copies byte by byte with the header's letter functions, so length and all
 * non-letter bytes are kept.
 */
#include "common/Ascii.h"

namespace kelvane {

std::string UpperCaseSpelling(std::string_view text) {
  std::string spelling(text);
  for (char& c : spelling) c = UpperCaseLetter(c);
  return spelling;
}

std::string LowerCaseSpelling(std::string_view text) {
  std::string spelling(text);
  for (char& c : spelling) c = LowerCaseLetter(c);
  return spelling;
}

}  // namespace kelvane
