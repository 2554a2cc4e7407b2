// ParseNumber on arbitrary bytes from an arbitrary start: the result stays in
// bounds and finite, the error is one of the three, a value written back by
// FormatNumber reads as what its seven digits denote, and a plain decimal text
// reads as the C library's correctly rounded double narrowed to single.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "datafiles/NumberText.h"

namespace {

using kelvane::FormatNumber;
using kelvane::ParsedNumber;
using kelvane::ParseNumber;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

std::uint32_t Bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The value a decimal text denotes, rounded to double and then to single.
float NearestThroughDouble(const std::string& decimal) {
  return static_cast<float>(std::strtod(decimal.c_str(), nullptr));
}

// A sign, digits with at most one point, an optional E exponent of at most four
// digits, and no more than 18 significant digits: the form in which the number
// text means what the C library reads. Returns false for anything else.
bool IsPlainDecimal(std::string_view text, bool& nonZeroDigit) {
  std::size_t k = 0;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
  int digits = 0;
  int significant = 0;
  bool point = false;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (c >= '0' && c <= '9') {
      ++digits;
      if (significant > 0 || c != '0') ++significant;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0 || significant > 18) return false;
  nonZeroDigit = significant > 0;
  if (k == text.size()) return true;
  if (text[k] != 'E' && text[k] != 'e') return false;
  ++k;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
  const std::size_t exponentDigits = text.size() - k;
  if (exponentDigits == 0 || exponentDigits > 4) return false;
  for (; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  return true;
}

void CheckWrittenForm(float value) {
  const std::string written = FormatNumber(value);
  Check(written.size() >= 2 && written.size() <= 13, "written length");
  Check(written[0] == ' ' || written[0] == '-', "sign character");
  Check(written[1] != '0' || written == " 0", "no zero before the point");
  const ParsedNumber back = ParseNumber(written);
  Check(back.error == 0, "written text reads without error");
  Check(back.end == written.size(), "written text is read whole");
  Check(Bits(back.value) == Bits(NearestThroughDouble(written)),
        "written text reads as the value of its digits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t start = data[0] % (text.size() + 1);

  const ParsedNumber parsed = ParseNumber(text, start);
  Check(parsed.end >= start && parsed.end <= text.size(), "end within the text");
  Check(parsed.error == 0 || parsed.error == 6 || parsed.error == 13, "error number");
  Check(std::isfinite(parsed.value), "finite value");
  if (parsed.error == 0) CheckWrittenForm(parsed.value);

  std::size_t first = start;
  while (first < parsed.end && (text[first] == ' ' || text[first] == '\t' || text[first] == '\n')) {
    ++first;
  }
  const std::string_view taken = text.substr(first, parsed.end - first);
  bool nonZeroDigit = false;
  if (IsPlainDecimal(taken, nonZeroDigit)) {
    const float expected = NearestThroughDouble(std::string(taken));
    if (std::isinf(expected)) {
      Check(parsed.error == 6, "overflow of a plain decimal");
    } else {
      Check(parsed.error == 0, "plain decimal reads without error");
      // A text without a non-zero digit is +0 whatever its sign.
      const float plain = nonZeroDigit ? expected : 0.0f;
      Check(Bits(parsed.value) == Bits(plain), "plain decimal reads as the C library's value");
    }
  }
  return 0;
}
