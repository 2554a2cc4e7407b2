#include "datafiles/NumberText.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "common/Ascii.h"

namespace kelvane {
namespace {

constexpr int kMaxKeptDigits = 18;
constexpr int kMaxExponent = 32767;

// The smallest magnitude that single precision rounds up to 2^128: the midpoint
// between the largest single and 2^128, which goes to the even neighbour 2^128.
constexpr double kSingleOverflowThreshold = 0x1.ffffffp+127;

bool IsLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Inside a decimal number a carriage return is passed over as well.
bool IsBlankInDecimal(char c) { return IsLeadingBlank(c) || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsTypeSuffix(char c) { return c == '!' || c == '#' || c == '%' || c == '&'; }

// The integer range that a % or & suffix asks of the number's value.
bool SuffixAllows(char suffix, std::int64_t value) {
  if (suffix == '%') return value >= -32768 && value <= 32767;
  if (suffix == '&') {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
  }
  return true;
}

// The significand digits that count: at most 18 from the first non-zero one on,
// and the power of ten of the last of them.
struct DecimalDigits {
  std::array<char, kMaxKeptDigits> text{};
  int count = 0;
  std::uint64_t kept = 0;
  std::int64_t scale = 0;
};

// The value is at least 10^kLeadingOverflow: beyond the largest single, so an
// overflow (this also covers every value that would overflow double precision).
constexpr std::int64_t kLeadingOverflow = 39;
// The value is below 10^(kLeadingUnderflow + 1) = 10^-46: below half the
// smallest subnormal single even after rounding to double, so it reads as 0.
constexpr std::int64_t kLeadingUnderflow = -47;

constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Both operands are exact doubles, so one correctly rounded operation gives
// the correctly rounded result (as long as doubles are evaluated as doubles).
std::optional<double> ExactProduct(const DecimalDigits& digits) {
  constexpr std::uint64_t kExactIntegerLimit = std::uint64_t{1} << 53;
  if (FLT_EVAL_METHOD != 0 || digits.kept > kExactIntegerLimit || digits.scale < -22 ||
      digits.scale > 22) {
    return std::nullopt;
  }
  const double kept = static_cast<double>(digits.kept);
  return digits.scale >= 0 ? kept * kExactPowersOfTen[static_cast<std::size_t>(digits.scale)]
                           : kept / kExactPowersOfTen[static_cast<std::size_t>(-digits.scale)];
}

// 10^scale = 10^(32 a) × 10^b; the first 28 of the small powers are exact.
constexpr std::array<long double, 32> kSmallPowersOfTen = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
    1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
    1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L};
constexpr std::array<long double, 4> kLargePowersOfTen = {1e-64L, 1e-32L, 1e0L, 1e32L};

// With the 64-bit significand of x87 extended precision: kept (exact) times two
// powers of ten carries at most four roundings of 2^-64 each, so the product
// lies within 4 units of its last bit from the exact value. Unless its 11 bits
// below double precision are within 8 units of the halfway pattern, rounding it
// to double gives what rounding the exact value gives.
std::optional<double> ExtendedProduct(const DecimalDigits& digits) {
  if constexpr (LDBL_MANT_DIG != 64) {
    return std::nullopt;
  } else {
    if (digits.scale < -64 || digits.scale >= 64) return std::nullopt;
    const std::int64_t large = (digits.scale + 64) / 32;  // 0 to 3: 10^-64 to 10^32
    const std::int64_t small = digits.scale + 64 - 32 * large;
    const long double product = static_cast<long double>(digits.kept) *
                                kSmallPowersOfTen[static_cast<std::size_t>(small)] *
                                kLargePowersOfTen[static_cast<std::size_t>(large)];
    std::uint64_t significand = 0;
    std::memcpy(&significand, &product, sizeof significand);  // explicit 64-bit significand
    constexpr std::uint64_t kHalfway = 0x400;
    constexpr std::uint64_t kMargin = 8;
    const std::uint64_t belowDouble = significand & 0x7FF;
    if (belowDouble + kMargin >= kHalfway && belowDouble <= kHalfway + kMargin) return std::nullopt;
    return static_cast<double>(product);
  }
}

// The C library rounds correctly; it gets the kept digits and a plain exponent.
double LibraryNearest(const DecimalDigits& digits) {
  std::array<char, kMaxKeptDigits + 8> canonical{};
  std::size_t length = 0;
  for (int k = 0; k < digits.count; ++k) {
    canonical[length++] = digits.text[static_cast<std::size_t>(k)];
  }
  canonical[length++] = 'e';
  std::int64_t exponent = digits.scale;
  if (exponent < 0) {
    canonical[length++] = '-';
    exponent = -exponent;
  }
  std::array<char, 8> reversed{};
  std::size_t exponentLength = 0;
  do {
    reversed[exponentLength++] = static_cast<char>('0' + exponent % 10);
    exponent /= 10;
  } while (exponent != 0);
  while (exponentLength > 0) canonical[length++] = reversed[--exponentLength];
  canonical[length] = '\0';

  const int savedErrno = errno;
  const double value = std::strtod(canonical.data(), nullptr);
  errno = savedErrno;
  return value;
}

// kept × 10^scale rounded to the nearest double, ties to even, for a value
// between 10^kLeadingUnderflow and 10^kLeadingOverflow.
double NearestDouble(const DecimalDigits& digits) {
  if (const std::optional<double> exact = ExactProduct(digits)) return *exact;
  if (const std::optional<double> extended = ExtendedProduct(digits)) return *extended;
  return LibraryNearest(digits);
}

// Reads the decimal form: sign, significand, exponent, with blanks, tabs, line
// feeds and carriage returns passed over before every character.
class DecimalReader {
 public:
  DecimalReader(std::string_view numberText, std::size_t first)
      : text(numberText), position(first) {}

  ParsedNumber Read() {
    ParsedNumber result;
    result.end = position;
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') {
      negative = Peek() == '-';
      result.end = Take();
    }
    const bool numberEnded = ReadSignificand(result.end);
    if (!numberEnded && (UpperCaseLetter(Peek()) == 'E' || UpperCaseLetter(Peek()) == 'D')) {
      result.end = Take();
      hasExponentLetter = true;
      ReadExponent(result.end);
    }

    if (digits.kept != 0) {
      digits.scale += negativeExponent ? -exponent : exponent;
      // The value lies in [10^leading, 10^(leading + 1)).
      const std::int64_t leading = digits.scale + digits.count - 1;
      float magnitude = 0.0f;
      if (leading >= kLeadingOverflow) {
        result.error = errors::kOverflow;
      } else if (leading > kLeadingUnderflow) {
        const double nearest = NearestDouble(digits);
        if (nearest >= kSingleOverflowThreshold) {
          result.error = errors::kOverflow;
        } else {
          magnitude = static_cast<float>(nearest);
        }
      }
      if (result.error == 0) result.value = negative ? -magnitude : magnitude;
    }

    const char suffix = Peek();
    if (IsTypeSuffix(suffix)) {
      result.end = Take();
      if (result.error == 0 && (suffix == '%' || suffix == '&') &&
          !(hasDigit && !hasPoint && !hasExponentLetter &&
            SuffixAllows(suffix, WholeValue(negative)))) {
        result.error = errors::kTypeMismatch;
      }
    }
    return result;
  }

 private:
  // The next character after the blanks that are passed over, or '\0' at the end.
  char Peek() {
    while (position < text.size() && IsBlankInDecimal(text[position])) ++position;
    return position < text.size() ? text[position] : '\0';
  }

  // Takes the character Peek showed; returns the index after it.
  std::size_t Take() { return ++position; }

  // Returns true when a second point ended the whole number.
  bool ReadSignificand(std::size_t& end) {
    for (;;) {
      const char c = Peek();
      if (IsDigit(c)) {
        end = Take();
        hasDigit = true;
        AddDigit(c);
      } else if (c == '.' && !hasPoint) {
        end = Take();
        hasPoint = true;
      } else if (c == '.' && !hasDigit) {
        end = Take();
        return true;
      } else {
        return false;
      }
    }
  }

  void AddDigit(char c) {
    if (digits.count == 0 && c == '0') {
      if (hasPoint) --digits.scale;
      return;
    }
    if (digits.count < kMaxKeptDigits) {
      digits.text[static_cast<std::size_t>(digits.count++)] = c;
      digits.kept = digits.kept * 10 + static_cast<std::uint64_t>(c - '0');
      if (hasPoint) --digits.scale;
    } else if (!hasPoint) {
      ++digits.scale;
      ++droppedWholeDigits;
    }
  }

  void ReadExponent(std::size_t& end) {
    if (Peek() == '+' || Peek() == '-') {
      negativeExponent = Peek() == '-';
      end = Take();
    }
    while (IsDigit(Peek())) {
      exponent = std::min<std::int64_t>(exponent * 10 + (Peek() - '0'), kMaxExponent);
      end = Take();
    }
  }

  // The exact value of a number without point or exponent, as far as the
  // suffix ranges need it.
  std::int64_t WholeValue(bool negative) const {
    if (droppedWholeDigits > 0) return std::numeric_limits<std::int64_t>::max();
    const auto magnitude = static_cast<std::int64_t>(digits.kept);  // at most 18 digits
    return negative ? -magnitude : magnitude;
  }

  std::string_view text;
  std::size_t position;
  DecimalDigits digits;
  std::int64_t droppedWholeDigits = 0;
  bool hasDigit = false;
  bool hasPoint = false;
  bool hasExponentLetter = false;
  bool negativeExponent = false;
  std::int64_t exponent = 0;
};

int RadixDigitValue(char c, unsigned radix) {
  int value = -1;
  if (IsDigit(c)) {
    value = c - '0';
  } else if (UpperCaseLetter(c) >= 'A' && UpperCaseLetter(c) <= 'F') {
    value = UpperCaseLetter(c) - 'A' + 10;
  }
  return value < static_cast<int>(radix) ? value : -1;
}

// Reads &H and &O numbers from the ampersand on; nothing is passed over inside.
ParsedNumber ReadRadixNumber(std::string_view text, std::size_t position) {
  ++position;
  unsigned radix = 8;
  if (position < text.size() && UpperCaseLetter(text[position]) == 'H') {
    radix = 16;
    ++position;
  } else if (position < text.size() && UpperCaseLetter(text[position]) == 'O') {
    ++position;
  }
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  // Digits beyond 32 bits wrap around; every digit is still read.
  std::uint32_t digitsValue = 0;
  while (position < text.size()) {
    const int digit = RadixDigitValue(text[position], radix);
    if (digit < 0) break;
    digitsValue = digitsValue * radix + static_cast<std::uint32_t>(digit);
    ++position;
  }

  const char suffix = position < text.size() ? text[position] : '\0';
  const std::int64_t signedDigits =
      negative ? -static_cast<std::int64_t>(digitsValue) : static_cast<std::int64_t>(digitsValue);
  std::int32_t value = 0;
  if (signedDigits >= 0 && signedDigits <= 0xFFFF && suffix != '&') {
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(digitsValue));
  } else {
    value = static_cast<std::int32_t>(negative ? 0u - digitsValue : digitsValue);
  }

  ParsedNumber result;
  result.value = static_cast<float>(value);
  result.end = position;
  if (IsTypeSuffix(suffix)) {
    ++result.end;
    const bool allowed =
        suffix == '&' ? SuffixAllows('&', signedDigits) : SuffixAllows(suffix, value);
    if (!allowed) result.error = errors::kTypeMismatch;
  }
  return result;
}

// floor(mantissa × 2^binaryExponent × 10^decimalExponent) for arguments whose
// result is below 2^64, computed exactly on 32-bit limbs.
class WideInteger {
 public:
  explicit WideInteger(std::uint32_t value) { limbs[0] = value; }

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    assert(carry == 0);
  }

  void DivideBy(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t k = limbs.size(); k-- > 0;) {
      const std::uint64_t current = (remainder << 32) | limbs[k];
      limbs[k] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
  }

  void ShiftLeft(int bits) {
    assert(bits >= 0);
    const auto limbShift = static_cast<std::size_t>(bits / 32);
    const int bitShift = bits % 32;
    for (std::size_t k = limbs.size(); k-- > 0;) {
      std::uint64_t value = 0;
      if (k >= limbShift) value = std::uint64_t{limbs[k - limbShift]} << bitShift;
      if (k >= limbShift + 1 && bitShift != 0) value |= limbs[k - limbShift - 1] >> (32 - bitShift);
      limbs[k] = static_cast<std::uint32_t>(value);
    }
  }

  void ShiftRight(int bits) {
    assert(bits >= 0);
    const auto limbShift = static_cast<std::size_t>(bits / 32);
    const int bitShift = bits % 32;
    for (std::size_t k = 0; k < limbs.size(); ++k) {
      std::uint64_t value = 0;
      if (k + limbShift < limbs.size()) value = limbs[k + limbShift] >> bitShift;
      if (k + limbShift + 1 < limbs.size() && bitShift != 0) {
        value |= std::uint64_t{limbs[k + limbShift + 1]} << (32 - bitShift);
      }
      limbs[k] = static_cast<std::uint32_t>(value);
    }
  }

  std::uint64_t Low64() const {
    for (std::size_t k = 2; k < limbs.size(); ++k) assert(limbs[k] == 0);
    return (std::uint64_t{limbs[1]} << 32) | limbs[0];
  }

 private:
  // 24 bits of mantissa times 5^61 (under 2^142) fit in six limbs.
  std::array<std::uint32_t, 6> limbs{};
};

constexpr int kPowerOfFiveChunk = 13;  // 5^13 is the largest power of five below 2^32

std::uint32_t PowerOfFive(int exponent) {
  std::uint32_t power = 1;
  for (int k = 0; k < exponent; ++k) power *= 5;
  return power;
}

std::uint64_t ScaledFloor(std::uint32_t mantissa, int binaryExponent, int decimalExponent) {
  WideInteger wide(mantissa);
  // 10^d = 5^d × 2^d, so only the powers of five need real multiplication.
  const int twos = binaryExponent + decimalExponent;
  if (decimalExponent >= 0) {
    for (int left = decimalExponent; left > 0; left -= kPowerOfFiveChunk) {
      wide.MultiplyBy(PowerOfFive(std::min(left, kPowerOfFiveChunk)));
    }
    if (twos >= 0) {
      wide.ShiftLeft(twos);
    } else {
      wide.ShiftRight(-twos);
    }
  } else {
    assert(twos >= 0);
    wide.ShiftLeft(twos);
    for (int left = -decimalExponent; left > 0; left -= kPowerOfFiveChunk) {
      wide.DivideBy(PowerOfFive(std::min(left, kPowerOfFiveChunk)));
    }
  }
  return wide.Low64();
}

constexpr std::uint64_t PowerOfTen(int exponent) {
  std::uint64_t power = 1;
  for (int k = 0; k < exponent; ++k) power *= 10;
  return power;
}

// Half-up rounding of a digit string that is an integer: drop the last
// `dropped` digits, rounding up when the first dropped one is 5 or more.
std::uint64_t DropDigitsRoundingUp(std::uint64_t digits, int dropped) {
  const std::uint64_t kept = digits / PowerOfTen(dropped);
  const std::uint64_t firstDropped = (digits / PowerOfTen(dropped - 1)) % 10;
  return kept + (firstDropped >= 5 ? 1 : 0);
}

}  // namespace

ParsedNumber ParseNumber(std::string_view text, std::size_t start) {
  assert(start <= text.size());
  std::size_t position = start;
  while (position < text.size() && IsLeadingBlank(text[position])) ++position;
  if (position < text.size() && text[position] == '&') return ReadRadixNumber(text, position);
  return DecimalReader(text, position).Read();
}

std::string FormatNumber(float value) {
  assert(std::isfinite(value));
  if (value == 0.0f) return " 0";

  // value = mantissa × 2^binaryExponent exactly.
  int binaryExponent = 0;
  const float fraction = std::frexp(std::fabs(value), &binaryExponent);  // in [0.5, 1)
  std::uint32_t mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  binaryExponent -= 24;
  constexpr int kSmallestBinaryExponent = -149;
  if (binaryExponent < kSmallestBinaryExponent) {  // subnormal: fewer mantissa bits
    mantissa >>= (kSmallestBinaryExponent - binaryExponent);
    binaryExponent = kSmallestBinaryExponent;
  }
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++binaryExponent;
  }

  // The first 17 or 18 digits of the exact decimal value, cut off (not rounded).
  int topBit = 0;
  while ((mantissa >> (topBit + 1)) != 0) ++topBit;
  const int powerOfTwo = binaryExponent + topBit;  // 2^powerOfTwo <= value < 2^(powerOfTwo+1)
  const int powerOfTenBelow = (powerOfTwo * 78913) >> 18;  // floor(powerOfTwo × log10 2)
  const int decimalScale = 16 - powerOfTenBelow;
  std::uint64_t digits = ScaledFloor(mantissa, binaryExponent, decimalScale);
  int lastDigitPower = -decimalScale;
  assert(digits >= PowerOfTen(16) && digits < PowerOfTen(18));
  if (digits >= PowerOfTen(17)) {
    digits /= 10;
    ++lastDigitPower;
  }

  // 17 digits to 16, then 16 to 7, each step on its own.
  digits = DropDigitsRoundingUp(digits, 1);
  lastDigitPower += 1;
  if (digits == PowerOfTen(16)) {
    digits = PowerOfTen(15);
    ++lastDigitPower;
  }
  digits = DropDigitsRoundingUp(digits, 9);
  lastDigitPower += 9;
  if (digits == PowerOfTen(7)) {
    digits = PowerOfTen(6);
    ++lastDigitPower;
  }
  while (digits % 10 == 0) {
    digits /= 10;
    ++lastDigitPower;
  }

  std::array<char, 7> digitText{};
  int digitCount = 0;
  for (std::uint64_t rest = digits; rest != 0; rest /= 10) ++digitCount;
  for (int k = digitCount; k-- > 0; digits /= 10) {
    digitText[static_cast<std::size_t>(k)] = static_cast<char>('0' + digits % 10);
  }
  const auto digitAt = [&](int k) { return digitText[static_cast<std::size_t>(k)]; };

  std::string result;
  result.push_back(value < 0 ? '-' : ' ');
  const int pointPlace = lastDigitPower + digitCount;  // digits before the point
  if (lastDigitPower >= -7 && pointPlace <= 7) {
    if (pointPlace <= 0) {
      result.push_back('.');
      result.append(static_cast<std::size_t>(-pointPlace), '0');
      for (int k = 0; k < digitCount; ++k) result.push_back(digitAt(k));
    } else {
      for (int k = 0; k < digitCount; ++k) {
        if (k == pointPlace) result.push_back('.');
        result.push_back(digitAt(k));
      }
      if (lastDigitPower > 0) result.append(static_cast<std::size_t>(lastDigitPower), '0');
    }
  } else {
    result.push_back(digitAt(0));
    if (digitCount > 1) {
      result.push_back('.');
      for (int k = 1; k < digitCount; ++k) result.push_back(digitAt(k));
    }
    int exponent = pointPlace - 1;
    result.push_back('E');
    result.push_back(exponent < 0 ? '-' : '+');
    exponent = std::abs(exponent);
    if (exponent >= 100) result.push_back(static_cast<char>('0' + exponent / 100));
    result.push_back(static_cast<char>('0' + exponent / 10 % 10));
    result.push_back(static_cast<char>('0' + exponent % 10));
  }
  return result;
}

std::int16_t RoundToInteger(float value) {
  const double exact = value;
  const double below = std::floor(exact);
  const double fraction = exact - below;
  double rounded = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded += 1.0;
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) RaiseError(errors::kOverflow);
  return static_cast<std::int16_t>(rounded);
}

}  // namespace kelvane
