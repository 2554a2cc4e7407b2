#include "control/setup/FieldForms.h"

#include "control/BoardColors.h"
#include "datafiles/FieldReader.h"
#include "datafiles/NumberFields.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

constexpr char kQuote = '"';

FieldForm Refused(std::string reason) { return {{}, std::move(reason)}; }

// Whether the reader gives the value back as it stands, without quotes: an
// unquoted field loses blanks and tabs at its start and blanks at its end,
// ends at a comma, and one that begins with a quote is read as quoted.
bool ReadsBackUnquoted(std::string_view value, bool endsTheData) {
  if (value.empty()) return !endsTheData;
  if (value.front() == ' ' || value.front() == '\t' || value.front() == kQuote) return false;
  if (value.back() == ' ') return false;
  return value.find(',') == std::string_view::npos;
}

// Why a quoted form is needed, for a value that holds a quote too.
std::string WhyQuoted(std::string_view value) {
  if (value.find(',') != std::string_view::npos) return "a comma";
  if (value.empty()) return "nothing, at the very end of the file";
  return "blanks or tabs at its start or blanks at its end";
}

}  // namespace

FieldForm TextFieldForm(std::string_view value, bool endsTheData) {
  if (value.size() > kMaxFieldLength) {
    return Refused("it is " + std::to_string(value.size()) + " bytes, more than the " +
                   std::to_string(kMaxFieldLength) + " a field holds");
  }
  if (value.find('\x1A') != std::string_view::npos) {
    return Refused("it holds the byte 0x1A, the end mark: a run would take the file as ending there");
  }
  if (value.find('\0') != std::string_view::npos) {
    return Refused("it holds a NUL byte, which the field reader drops");
  }
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    return Refused("it holds a line end, which would cut the line in two");
  }
  if (ReadsBackUnquoted(value, endsTheData)) return {std::string(value), {}};
  if (value.find(kQuote) == std::string_view::npos) {
    return {std::string(1, kQuote) + std::string(value) + kQuote, {}};
  }
  if (value.front() == kQuote) {
    return Refused(
        "it begins with a double quote, which the field reader takes as the start of a quoted "
        "text, and a quoted text ends at the next double quote");
  }
  return Refused("it holds " + WhyQuoted(value) +
                 ", which only double quotes around it keep, and a double quote inside "
                 "them would end them");
}

FieldForm NumberFieldForm(std::string_view text) {
  if (!IsWholeNumber(text)) return Refused("it is not a number");
  const ParsedNumber parsed = ParseNumber(text);
  if (parsed.error != 0) return Refused("it is too large a number");
  const float value = parsed.value;
  std::string written = FormatNumber(value);
  try {
    if (NumberAsReadBack(value) == value) return {written + " ", {}};
  } catch (const KelvaneError&) {
    // Written, it would read back as no number at all.
  }
  written.erase(0, written.find_first_not_of(' '));
  return Refused("it would be written as " + written +
                 ", with the 7 digits a number is written with, and read back as that");
}

}  // namespace kelvane
