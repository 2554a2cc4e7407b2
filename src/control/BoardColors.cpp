/*
 * Judges colour numbers held as floats: each is rounded to a 16-bit integer, then tested against
 * the range of its field. Errors raised on the way are caught and returned as keys, for whole sets
 * together with the field's index, and CheckColorSetForSave raises the first one again. The save
 * checks judge the value that NumberAsReadBack gives, not the one in memory.
 */
#include "control/BoardColors.h"

#include "datafiles/NumberFields.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// Sets key only when it returns nullopt; on success key keeps what the caller put there.
std::optional<std::int16_t> Rounded(float value, MessageKey& key) {
  try {
    return RoundToInteger(value);
  } catch (const KelvaneError& error) {
    key = error.Key();
    return std::nullopt;
  }
}

}  // namespace

// The field is used directly as an index into kColorFields, so it must be below that table's size.
std::optional<MessageKey> ColorFaultOf(std::size_t field, float value) {
  MessageKey key = 0;
  const std::optional<std::int16_t> colour = Rounded(value, key);
  if (!colour) return key;
  if (!kColorFields[field].range.Holds(*colour)) return errors::kIllegalFunctionCall;
  return std::nullopt;
}

std::optional<ColorFault> ScreenColorsFault(const ColorSet& colors) {
  // Rounding is tried on all screen colours before a range is looked at. With the first colour out
  // of its range and the second at 40000, too large for 16 bits, the second is the one reported.
  for (std::size_t field : kScreenColors) {
    MessageKey key = 0;
    if (!Rounded(colors.*kColorFields[field].value, key)) return ColorFault{field, key};
  }
  for (std::size_t field : kScreenColors) {
    if (const auto key = ColorFaultOf(field, colors.*kColorFields[field].value)) {
      return ColorFault{field, *key};
    }
  }
  return std::nullopt;
}

// NumberAsReadBack may raise as well, so it stays inside the try and its error comes back as a
// key.
std::optional<MessageKey> SavedColorFaultOf(std::size_t field, float value) {
  try {
    return ColorFaultOf(field, NumberAsReadBack(value));
  } catch (const KelvaneError& error) {
    return error.Key();
  }
}

std::optional<ColorFault> SavedColorsFault(const ColorSet& colors) {
  // As the screen takes them: every number rounded first (error 6), then the
  // ranges judged (error 5).
  std::array<float, kColorFields.size()> readBack{};
  for (std::size_t field = 0; field < kColorFields.size(); ++field) {
    MessageKey key = 0;
    try {
      readBack[field] = NumberAsReadBack(colors.*kColorFields[field].value);
    } catch (const KelvaneError& error) {
      return ColorFault{field, error.Key()};
    }
    if (!Rounded(readBack[field], key)) return ColorFault{field, key};
  }
  for (std::size_t field = 0; field < kColorFields.size(); ++field) {
    // Uses the numbers kept by the first pass, which is complete here, so they all round and only
    // a range can fail.
    if (const auto key = ColorFaultOf(field, readBack[field])) return ColorFault{field, *key};
  }
  return std::nullopt;
}

// True when a number takes up the entire text apart from surrounding blanks; a fraction is not
// tested for here.
bool IsWholeNumber(std::string_view text) {
  const ParsedNumber parsed = ParseNumber(text);
  if (parsed.error != 0) return false;
  const std::string_view number = text.substr(0, parsed.end);
  const std::size_t first = number.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) return false;
  // A radix number's digits may be letters; a decimal one needs a digit.
  const bool radix = number[first] == '&';
  // The search starts after the ampersand, and H is not in the digit list, so "&H" alone is
  // refused while "&HFF" has its digit.
  const std::string_view digits = radix ? number.substr(first + 1) : number;
  if (digits.find_first_of(radix ? "0123456789ABCDEFabcdef" : "0123456789") ==
      std::string_view::npos) {
    return false;
  }
  return text.find_first_not_of(" \t\r\n", parsed.end) == std::string_view::npos;
}

void CheckColorSetForSave(const ColorSet& colors) {
  if (const auto fault = SavedColorsFault(colors)) RaiseError(fault->key);
}

}  // namespace kelvane
