// Checks number text against a reference built on exact integer arithmetic:
// generated texts are read by ParseNumber and compared with the correctly
// rounded value of their decimal meaning, and generated singles are written by
// FormatNumber and compared with digits taken from their exact expansion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// A natural number on 32-bit limbs, least significant first, no zero limb on top.
class Natural {
 public:
  Natural() = default;
  explicit Natural(std::uint64_t value) {
    while (value != 0) {
      limbs.push_back(static_cast<std::uint32_t>(value));
      value >>= 32;
    }
  }

  // At most 19 digits.
  static Natural FromDecimal(const std::string& digits) {
    EXPECT_LE(digits.size(), 19u);
    std::uint64_t value = 0;
    for (char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return Natural(value);
  }

  bool IsZero() const { return limbs.empty(); }

  std::size_t BitLength() const {
    if (limbs.empty()) return 0;
    std::size_t bits = 32 * (limbs.size() - 1);
    for (std::uint32_t top = limbs.back(); top != 0; top >>= 1) ++bits;
    return bits;
  }

  // The loops below work on raw limb pointers: the suite runs unoptimised
  // under the sanitizers, where every vector access is a call.
  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    std::uint32_t* limb = limbs.data();
    for (std::size_t k = 0, size = limbs.size(); k < size; ++k) {
      const std::uint64_t product = std::uint64_t{limb[k]} * factor + carry;
      limb[k] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }

  Natural Times(const Natural& other) const {
    Natural product;
    const std::size_t size = limbs.size();
    const std::size_t otherSize = other.limbs.size();
    product.limbs.assign(size + otherSize, 0);
    const std::uint32_t* a = limbs.data();
    const std::uint32_t* b = other.limbs.data();
    std::uint32_t* p = product.limbs.data();
    for (std::size_t i = 0; i < size; ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < otherSize; ++j) {
        const std::uint64_t sum = std::uint64_t{a[i]} * b[j] + p[i + j] + carry;
        p[i + j] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
      }
      p[i + otherSize] = static_cast<std::uint32_t>(carry);
    }
    product.Trim();
    return product;
  }

  Natural Shifted(std::size_t bits) const {
    if (IsZero()) return *this;
    Natural result;
    const std::size_t limbShift = bits / 32;
    const unsigned bitShift = static_cast<unsigned>(bits % 32);
    const std::size_t size = limbs.size();
    result.limbs.assign(limbShift + size + 1, 0);
    const std::uint32_t* from = limbs.data();
    std::uint32_t* to = result.limbs.data() + limbShift;
    std::uint32_t carry = 0;
    for (std::size_t k = 0; k < size; ++k) {
      to[k] = (from[k] << bitShift) | carry;
      carry = bitShift == 0 ? 0 : from[k] >> (32 - bitShift);
    }
    to[size] = carry;
    result.Trim();
    return result;
  }

  // this -= other, which must not be larger.
  void Subtract(const Natural& other) {
    std::int64_t borrow = 0;
    std::uint32_t* limb = limbs.data();
    const std::uint32_t* subtrahend = other.limbs.data();
    const std::size_t otherSize = other.limbs.size();
    for (std::size_t k = 0, size = limbs.size(); k < size; ++k) {
      std::int64_t difference = std::int64_t{limb[k]} - borrow;
      if (k < otherSize) difference -= subtrahend[k];
      borrow = difference < 0 ? 1 : 0;
      limb[k] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    if (borrow != 0) ADD_FAILURE() << "subtracted a larger number";
    Trim();
  }

  // Divides in place; returns the remainder.
  std::uint32_t DivideBy(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    std::uint32_t* limb = limbs.data();
    for (std::size_t k = limbs.size(); k-- > 0;) {
      const std::uint64_t current = (remainder << 32) | limb[k];
      limb[k] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(remainder);
  }

  std::string ToDecimal() const {
    if (IsZero()) return "0";
    Natural rest = *this;
    std::string text(10 * limbs.size() + 9, '0');
    std::size_t at = text.size();
    while (!rest.IsZero()) {
      std::uint32_t chunk = rest.DivideBy(1000000000);
      for (int k = 0; k < 9; ++k, chunk /= 10) text[--at] = static_cast<char>('0' + chunk % 10);
    }
    return text.substr(text.find_first_not_of('0'));
  }

  // Close to the value (the leading 96 bits), for estimates only.
  long double Approximate() const {
    long double value = 0;
    const std::size_t from = limbs.size() > 3 ? limbs.size() - 3 : 0;
    for (std::size_t k = limbs.size(); k-- > from;) value = value * 4294967296.0L + limbs[k];
    return std::ldexp(value, static_cast<int>(32 * from));
  }

  friend int Compare(const Natural& a, const Natural& b) {
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
    const std::uint32_t* x = a.limbs.data();
    const std::uint32_t* y = b.limbs.data();
    for (std::size_t k = a.limbs.size(); k-- > 0;) {
      if (x[k] != y[k]) return x[k] < y[k] ? -1 : 1;
    }
    return 0;
  }

 private:
  void Trim() {
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
  }

  std::vector<std::uint32_t> limbs;
};

// Powers of five and ten up to the 200th, made once.
const Natural& PowerOf(std::uint32_t base, int exponent) {
  static const auto table = [] {
    std::vector<std::vector<Natural>> powers(11);
    for (std::uint32_t b : {5u, 10u}) {
      Natural power(1);
      for (int k = 0; k <= 200; ++k, power.MultiplyBy(b)) powers[b].push_back(power);
    }
    return powers;
  }();
  return table.at(base).at(static_cast<std::size_t>(exponent));
}

// mantissa × 2^exponent.
struct Binary {
  std::uint64_t mantissa = 0;
  int exponent = 0;

  int TopPower() const {  // the power of two just above the value
    int bits = 0;
    for (std::uint64_t rest = mantissa; rest != 0; rest >>= 1) ++bits;
    return bits + exponent;
  }
};

// numerator / denominator × 2^scale rounded to `precision` bits, ties to even,
// with no step finer than 2^smallestStep (the subnormal range).
Binary RoundToBinary(Natural numerator, Natural denominator, int scale, int precision,
                     int smallestStep) {
  EXPECT_FALSE(numerator.IsZero());
  // 2^top <= numerator / denominator < 2^(top + 1)
  int top = static_cast<int>(numerator.BitLength()) - static_cast<int>(denominator.BitLength());
  const bool atLeast =
      top >= 0 ? Compare(numerator, denominator.Shifted(static_cast<std::size_t>(top))) >= 0
               : Compare(numerator.Shifted(static_cast<std::size_t>(-top)), denominator) >= 0;
  if (!atLeast) --top;
  const int step = std::max(top + scale - (precision - 1), smallestStep);
  // quotient = floor(numerator × 2^(scale - step) / denominator), below 2^precision
  if (scale - step >= 0) {
    numerator = numerator.Shifted(static_cast<std::size_t>(scale - step));
  } else {
    denominator = denominator.Shifted(static_cast<std::size_t>(step - scale));
  }
  // An estimate from the leading bits, then made exact.
  auto quotient = static_cast<std::uint64_t>(numerator.Approximate() / denominator.Approximate());
  Natural product = denominator.Times(Natural(quotient));
  while (Compare(product, numerator) > 0) {
    --quotient;
    product.Subtract(denominator);
  }
  numerator.Subtract(product);
  while (Compare(numerator, denominator) >= 0) {
    ++quotient;
    numerator.Subtract(denominator);
  }
  const int half = Compare(numerator.Shifted(1), denominator);
  if (half > 0 || (half == 0 && (quotient & 1) != 0)) ++quotient;
  Binary result{quotient, step};
  if (result.mantissa == (std::uint64_t{1} << precision)) {
    result.mantissa >>= 1;
    ++result.exponent;
  }
  return result;
}

struct Expected {
  float value = 0;
  MessageKey error = 0;
};

// The meaning of a decimal number: significand digits with the point after
// `pointIndex` of them, times 10^exponent (already capped), with a sign.
Expected ReferenceRead(const std::string& digits, std::size_t pointIndex, long exponent,
                       bool negative) {
  Expected expected;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return expected;  // +0 whatever the sign
  // Only the first 18 significant digits count: the decimal value cut off there.
  const std::size_t last = std::min(first + 18, digits.size()) - 1;
  const Natural kept = Natural::FromDecimal(digits.substr(first, last - first + 1));
  const long scale = static_cast<long>(pointIndex) - 1 - static_cast<long>(last) + exponent;
  const long leading = scale + static_cast<long>(last - first);
  if (leading >= 40) {  // at least 10^40: far beyond single precision
    expected.error = errors::kOverflow;
    return expected;
  }
  if (leading <= -60) {  // below 10^-59: far below the smallest single's half
    expected.value = negative ? -0.0f : 0.0f;
    return expected;
  }
  const Binary nearestDouble =
      scale >= 0 ? RoundToBinary(kept.Times(PowerOf(10, static_cast<int>(scale))), Natural(1), 0,
                                 53, -1074)
                 : RoundToBinary(kept, PowerOf(10, static_cast<int>(-scale)), 0, 53, -1074);
  const Binary nearestSingle =
      RoundToBinary(Natural(nearestDouble.mantissa), Natural(1), nearestDouble.exponent, 24, -149);
  if (nearestSingle.TopPower() > 128) {
    expected.error = errors::kOverflow;
    return expected;
  }
  const float magnitude =
      std::ldexp(static_cast<float>(nearestSingle.mantissa), nearestSingle.exponent);
  expected.value = negative ? -magnitude : magnitude;
  return expected;
}

// The exact decimal expansion of a positive single: all its significant digits
// and the power of ten of the first of them.
struct ExactDecimal {
  std::string digits;
  int firstPower = 0;
};

// The exact decimal expansion of mantissa × 2^exponent.
ExactDecimal DyadicExpansion(std::uint64_t mantissa, int exponent) {
  ExactDecimal exact;
  if (exponent >= 0) {
    exact.digits = Natural(mantissa).Shifted(static_cast<std::size_t>(exponent)).ToDecimal();
    exact.firstPower = static_cast<int>(exact.digits.size()) - 1;
  } else {
    // mantissa / 2^n = mantissa × 5^n / 10^n
    exact.digits = Natural(mantissa).Times(PowerOf(5, -exponent)).ToDecimal();
    exact.firstPower = static_cast<int>(exact.digits.size()) - 1 + exponent;
  }
  exact.digits.erase(exact.digits.find_last_not_of('0') + 1);
  return exact;
}

// A non-negative single as mantissa × 2^exponent with the exponent at least -149.
Binary SingleParts(float value) {
  if (value == 0) return Binary{0, -149};
  int exponent = 0;
  const float fraction = std::frexp(value, &exponent);
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 24));
  exponent -= 24;
  if (exponent < -149) {
    mantissa >>= (-149 - exponent);
    exponent = -149;
  }
  return Binary{mantissa, exponent};
}

ExactDecimal ExactExpansion(float value) {
  const Binary parts = SingleParts(value);
  return DyadicExpansion(parts.mantissa, parts.exponent);
}

// Keeps `count` digits, rounding up when the next digit is 5 or more.
void RoundDigitsHalfUp(ExactDecimal& number, std::size_t count) {
  if (number.digits.size() <= count) return;
  const bool up = number.digits[count] >= '5';
  number.digits.resize(count);
  if (up) {
    std::size_t k = count;
    while (k > 0 && number.digits[k - 1] == '9') number.digits[--k] = '0';
    if (k == 0) {
      number.digits.insert(number.digits.begin(), '1');
      number.digits.pop_back();
      ++number.firstPower;
    } else {
      ++number.digits[k - 1];
    }
  }
  number.digits.erase(number.digits.find_last_not_of('0') + 1);
}

std::string ReferenceFormat(float value) {
  if (value == 0) return " 0";
  ExactDecimal number = ExactExpansion(std::fabs(value));
  RoundDigitsHalfUp(number, 16);
  RoundDigitsHalfUp(number, 7);
  const std::string sign = value < 0 ? "-" : " ";
  const int digitCount = static_cast<int>(number.digits.size());
  const int lastPower = number.firstPower - digitCount + 1;
  if (number.firstPower < 7 && lastPower >= -7) {
    // Positional notation with enough zeros on both sides, then trimmed.
    const int left = std::max(number.firstPower, 0);
    const int right = std::max(-lastPower, 0);
    std::string positional(static_cast<std::size_t>(left + 1 + right), '0');
    for (int k = 0; k < digitCount; ++k) {
      positional[static_cast<std::size_t>(left - number.firstPower + k)] =
          number.digits[static_cast<std::size_t>(k)];
    }
    std::string body = positional.substr(0, static_cast<std::size_t>(left + 1));
    if (right > 0) body += "." + positional.substr(static_cast<std::size_t>(left + 1));
    if (body.rfind("0.", 0) == 0) body.erase(0, 1);
    return sign + body;
  }
  std::string body = number.digits.substr(0, 1);
  if (digitCount > 1) body += "." + number.digits.substr(1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", number.firstPower < 0 ? '-' : '+',
                std::abs(number.firstPower));
  return sign + body + exponent;
}

float FromBits(std::uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint32_t Bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// One generated number text and what it means.
struct NumberSample {
  std::string text;
  std::string digits;
  std::size_t pointIndex = 0;
  long exponent = 0;
  bool negative = false;
};

class TextGenerator {
 public:
  explicit TextGenerator(std::uint64_t seed) : random(seed) {}

  NumberSample Next() {
    switch (Uniform(0, 5)) {
      case 0:
        return FromDigits(RandomDigits(Uniform(1, 25), Uniform(0, 3) == 0), kNoPoint, 0);
      case 1:
        return FromDigits(RandomDigits(Uniform(1, 30), true), kRandomPoint, RandomExponent());
      case 2:
        return NearMidpoint(RandomSingle());
      case 3:
        return NearMidpoint(Uniform(0, 1) == 0
                                ? FromBits(0x7F7FFFFF - static_cast<std::uint32_t>(Uniform(0, 3)))
                                : FromBits(static_cast<std::uint32_t>(Uniform(0, 0x7FFFFF))));
      case 4:
        return Uniform(0, 1) == 0 ? NearPowerOfTen() : NearDoubleBoundary(RandomSingle());
      default:
        return FromDigits(RandomDigits(Uniform(1, 12), false), kRandomPoint,
                          Uniform(0, 1) == 0 ? Uniform(-99999, 99999) : Uniform(-50, 40));
    }
  }

 private:
  static constexpr int kNoPoint = -1;
  static constexpr int kRandomPoint = -2;

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  std::string RandomDigits(int count, bool leadingZeros) {
    std::string digits;
    if (leadingZeros) digits.append(static_cast<std::size_t>(Uniform(0, 6)), '0');
    for (int k = 0; k < count; ++k) digits.push_back(static_cast<char>('0' + Uniform(0, 9)));
    return digits;
  }

  int RandomExponent() {
    const int kind = Uniform(0, 9);
    if (kind == 0) return Uniform(-40000, 40000);
    return Uniform(-60, 45);
  }

  float RandomSingle() {
    for (;;) {
      const float value = FromBits(static_cast<std::uint32_t>(random()) & 0x7FFFFFFF);
      if (std::isfinite(value) && value != 0) return value;
    }
  }

  // Texts near the midpoint between a single and the next one up: the
  // midpoint itself, cut off, nudged by one unit in some place, or lengthened.
  NumberSample NearMidpoint(float below) {
    // (below + above) / 2 = (2 mantissa + 1) × 2^(exponent - 1), exact.
    const Binary parts = SingleParts(below);
    ExactDecimal midpoint = DyadicExpansion(2 * parts.mantissa + 1, parts.exponent - 1);
    std::string& digits = midpoint.digits;
    const int firstPower = midpoint.firstPower;
    switch (Uniform(0, 4)) {
      case 0:
        break;  // the exact midpoint, however many digits it has
      case 1:
        digits.resize(std::min(digits.size(), static_cast<std::size_t>(Uniform(8, 20))));
        break;
      case 2:
        Nudge(digits, Uniform(0, 1) == 0);
        break;
      case 3:
        digits += std::string(static_cast<std::size_t>(Uniform(0, 12)), '0') + "1";
        break;
      default:
        digits.resize(std::min(digits.size(), static_cast<std::size_t>(Uniform(17, 19))));
        Nudge(digits, Uniform(0, 1) == 0);
        break;
    }
    return Placed(digits, firstPower);
  }

  // Texts near the two values that lie half a double step from a single
  // midpoint: on one side the double is the midpoint itself, on the other its
  // neighbour, so whether the 19th digit is dropped decides the single.
  NumberSample NearDoubleBoundary(float below) {
    const Binary parts = SingleParts(below);
    const std::uint64_t midpoint = 2 * parts.mantissa + 1;
    int bits = 0;
    for (std::uint64_t rest = midpoint; rest != 0; rest >>= 1) ++bits;
    // midpoint × 2^(exponent - 1) = midpoint × 2^(54 - bits) half-steps of the double
    const std::uint64_t halfSteps = midpoint << (54 - bits);
    const std::uint64_t boundary = Uniform(0, 1) == 0 ? halfSteps + 1 : halfSteps - 1;
    ExactDecimal exact = DyadicExpansion(boundary, parts.exponent - 1 - (54 - bits));
    std::string digits = exact.digits.substr(0, 18);
    digits.resize(18, '0');
    if (Uniform(0, 1) == 0) Nudge(digits, Uniform(0, 1) == 0);
    for (int k = Uniform(1, 3); k > 0; --k)
      digits.push_back(static_cast<char>('0' + Uniform(0, 9)));
    return Placed(digits, exact.firstPower);
  }

  // Adds or takes one unit in the last place of a digit string.
  static void Nudge(std::string& digits, bool up) {
    std::size_t k = digits.size();
    if (up) {
      while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
      if (k == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
      } else {
        ++digits[k - 1];
      }
    } else {
      while (k > 0 && digits[k - 1] == '0') digits[--k] = '9';
      if (k > 0) --digits[k - 1];
    }
  }

  NumberSample NearPowerOfTen() {
    const int power = Uniform(-46, 39);
    std::string digits = "1";
    switch (Uniform(0, 2)) {
      case 0:
        break;
      case 1:
        digits = "9" + std::string(static_cast<std::size_t>(Uniform(5, 20)), '9');
        break;
      default:
        digits = "1" + std::string(static_cast<std::size_t>(Uniform(5, 20)), '0') + "1";
        break;
    }
    return Placed(digits, digits[0] == '9' ? power - 1 : power);
  }

  // Writes digits whose first one stands for 10^firstPower, with the point
  // and exponent chosen at random.
  NumberSample Placed(const std::string& digits, int firstPower) {
    const int pointIndex = Uniform(0, static_cast<int>(digits.size()));
    // value = 0.digits × 10^pointIndex × 10^exponent
    const int exponent = firstPower + 1 - pointIndex;
    return FromDigits(digits, pointIndex, exponent);
  }

  NumberSample FromDigits(std::string digits, int pointIndex, long exponent) {
    NumberSample sample;
    const bool hasPoint = pointIndex != kNoPoint;
    if (pointIndex == kRandomPoint) pointIndex = Uniform(0, static_cast<int>(digits.size()));
    if (!hasPoint) pointIndex = static_cast<int>(digits.size());
    sample.digits = digits;
    sample.pointIndex = static_cast<std::size_t>(pointIndex);
    sample.negative = Uniform(0, 2) == 0;

    const bool blanks = Uniform(0, 4) == 0;
    auto put = [&](char c) {
      if (blanks && Uniform(0, 2) == 0) sample.text.push_back(" \t\n\r"[Uniform(0, 3)]);
      sample.text.push_back(c);
    };
    sample.text.append(static_cast<std::size_t>(Uniform(0, 2)), ' ');
    if (sample.negative) {
      put('-');
    } else if (Uniform(0, 3) == 0) {
      put('+');
    }
    for (std::size_t k = 0; k <= digits.size(); ++k) {
      if (hasPoint && k == sample.pointIndex) put('.');
      if (k < digits.size()) put(digits[k]);
    }
    const bool writeExponent = exponent != 0 || Uniform(0, 5) == 0;
    if (writeExponent) {
      put("EeDd"[Uniform(0, 3)]);
      if (exponent < 0) {
        put('-');
      } else if (Uniform(0, 1) == 0) {
        put('+');
      }
      std::string magnitude = std::to_string(std::labs(exponent));
      if (Uniform(0, 5) == 0) magnitude.insert(0, static_cast<std::size_t>(Uniform(1, 3)), '0');
      if (exponent == 0 && Uniform(0, 1) == 0) magnitude.clear();  // the letter alone
      for (char c : magnitude) put(c);
    }
    sample.exponent = std::clamp(exponent, -32767L, 32767L);
    return sample;
  }

  std::mt19937_64 random;
};

TEST(ParseNumberOracle, GeneratedTextsReadAsTheirCorrectlyRoundedValue) {
  TextGenerator generator(20240611);
  int mismatches = 0;
  constexpr int kSamples = 100000;
  for (int n = 0; n < kSamples && mismatches < 20; ++n) {
    NumberSample sample = generator.Next();
    // Something that is not part of the number ends most texts.
    const std::size_t numberLength = sample.text.size();
    if (n % 3 == 0) sample.text += ",x";
    const Expected expected =
        ReferenceRead(sample.digits, sample.pointIndex, sample.exponent, sample.negative);
    const ParsedNumber parsed = ParseNumber(sample.text);
    std::size_t expectedEnd = numberLength;
    while (expectedEnd > 0 && std::strchr(" \t\n\r", sample.text[expectedEnd - 1]) != nullptr) {
      --expectedEnd;
    }
    const bool valueMatches = expected.error != 0 || Bits(parsed.value) == Bits(expected.value);
    if (parsed.error != expected.error || !valueMatches || parsed.end != expectedEnd) {
      ++mismatches;
      ADD_FAILURE() << "text \"" << sample.text << "\": read " << parsed.value << " (bits "
                    << Bits(parsed.value) << ") error " << parsed.error << " end " << parsed.end
                    << "; expected " << expected.value << " (bits " << Bits(expected.value)
                    << ") error " << expected.error << " end " << expectedEnd;
    }
  }
}

TEST(FormatNumberOracle, GeneratedSinglesAreWrittenFromTheirExactDigits) {
  std::mt19937_64 random(19940703);
  std::vector<float> values;
  for (int n = 0; n < 60000; ++n) {
    const float value = FromBits(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) values.push_back(value);
  }
  for (int n = 0; n < 15000; ++n) {  // subnormals
    values.push_back(FromBits(static_cast<std::uint32_t>(random()) & 0x807FFFFF));
  }
  for (int power = -45; power <= 38; ++power) {  // around the powers of ten
    const float nearest = static_cast<float>(std::pow(10.0, power));
    float below = nearest;
    float above = nearest;
    values.push_back(nearest);
    for (int k = 0; k < 4; ++k) {
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, INFINITY);
      values.push_back(below);
      if (std::isfinite(above)) values.push_back(above);
    }
  }
  for (int n = 0; n < 25000; ++n) {  // seven-digit decimals, as numbers are usually written
    const double digits = static_cast<double>(random() % 10000000);
    const int power = static_cast<int>(random() % 60) - 50;
    values.push_back(static_cast<float>(digits * std::pow(10.0, power)));
  }
  values.push_back(FLT_MAX);
  values.push_back(FLT_MIN);
  values.push_back(std::nextafter(0.0f, 1.0f));

  int mismatches = 0;
  for (std::size_t n = 0; n < values.size() && mismatches < 20; ++n) {
    const float value = values[n];
    const std::string written = FormatNumber(value);
    const std::string expected = ReferenceFormat(value);
    if (written != expected) {
      ++mismatches;
      ADD_FAILURE() << "bits " << Bits(value) << " (" << value << "): wrote \"" << written
                    << "\", expected \"" << expected << "\"";
      continue;
    }
    // Written text reads back as the value its digits denote.
    const std::size_t exponentAt = written.find('E');
    std::string mantissa =
        written.substr(1, exponentAt == std::string::npos ? std::string::npos : exponentAt - 1);
    const long exponent =
        exponentAt == std::string::npos ? 0 : std::stol(written.substr(exponentAt + 1));
    const std::size_t point = mantissa.find('.');
    const std::size_t pointIndex = point == std::string::npos ? mantissa.size() : point;
    if (point != std::string::npos) mantissa.erase(point, 1);
    const Expected back = ReferenceRead(mantissa, pointIndex, exponent, written[0] == '-');
    const ParsedNumber parsed = ParseNumber(written);
    if (parsed.error != 0 || Bits(parsed.value) != Bits(back.value) ||
        parsed.end != written.size()) {
      ++mismatches;
      ADD_FAILURE() << "\"" << written << "\" read back as " << parsed.value << " error "
                    << parsed.error << ", expected " << back.value;
    }
  }
  EXPECT_GT(values.size(), 100000u);
}

}  // namespace
}  // namespace kelvane
