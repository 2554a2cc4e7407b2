/*
 * Rebuilds a board file's bytes with some fields replaced, working from the spans recorded for the
 * fields a run read. Edited walks the spans once, copies the bytes between changes and asks EndOf
 * which end each new form must carry; EndsTheData uses the same answer to tell whether a form
 * would stand last. The spans must fit the bytes and lie in ascending order.
 */
#include "control/setup/BoardFileImage.h"

#include <cassert>

namespace kelvane {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

std::size_t DataEndOf(std::string_view bytes) {
  const std::size_t mark = bytes.find('\x1A');
  return mark == std::string_view::npos ? bytes.size() : mark;
}

std::uint64_t BoardFileImage::DataEnd() const { return DataEndOf(bytes); }

std::string BoardFileImage::EndOf(std::size_t index) const {
  const std::string_view field =
      std::string_view(bytes).substr(fields[index].begin, fields[index].end - fields[index].begin);
  if (field.ends_with(kLineEnd)) return std::string(kLineEnd);
  if (field.ends_with('\r')) return "\r";
  if (field.ends_with(',')) return ",";
  // A field that ended at a blank, or after its closing quote, with more
  // after it: a comma keeps the next field apart from any new form.
  return fields[index].end < DataEnd() ? "," : "";
}

bool BoardFileImage::EndsTheData(std::size_t index, std::size_t lastField) const {
  if (index + 1 != fields.size() || lastField > index) return false;
  return EndOf(index).empty();
}

std::string BoardFileImage::Edited(const std::map<std::size_t, std::string>& forms) const {
  std::string edited;
  // The offset in the old bytes up to which all is copied or replaced. For "a,b" CR LF with the
  // new form x for field 1, the copy runs to 2, x CR LF is added, and this becomes 5.
  std::uint64_t kept = 0;
  const auto keepUpTo = [&](std::uint64_t offset) {
    assert(offset >= kept);
    edited.append(bytes, kept, offset - kept);
    kept = offset;
  };
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const auto form = forms.find(index);
    if (form == forms.end()) continue;
    keepUpTo(fields[index].begin);
    edited += form->second + EndOf(index);
    kept = fields[index].end;
  }
  // The map is sorted by index, so its last entry is the highest field to be written.
  const std::size_t lastField = forms.empty() ? 0 : forms.rbegin()->first;
  if (!forms.empty() && lastField >= fields.size()) {
    if (!fields.empty()) {
      keepUpTo(fields.back().end);
      // Without an end here the first added field would run on from the last one there.
      if (EndOf(fields.size() - 1).empty()) edited += kLineEnd;
    }
    // With two fields there and a form for index 3 alone, index 2 becomes an empty line.
    for (std::size_t index = fields.size(); index <= lastField; ++index) {
      const auto form = forms.find(index);
      if (form != forms.end()) edited += form->second;
      edited += kLineEnd;
    }
  }
  // Copies the rest, the end mark and what follows it included; with no forms this is the whole
  // file unchanged.
  keepUpTo(bytes.size());
  return edited;
}

}  // namespace kelvane
