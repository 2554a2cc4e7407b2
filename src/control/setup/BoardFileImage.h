#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// Where the data a run reads ends in a board file's bytes: at the first end
// mark, or at the file's end.
std::size_t DataEndOf(std::string_view bytes);

// One board file's bytes as the setup found them, and where in them lies each
// field that a run read: what a save edits, so that everything a change does
// not touch stays byte for byte as it was.
class BoardFileImage {
 public:
  // Where a field lies: from where its read began (the blanks the reader skips
  // before it included) to where it ended (its comma or line end taken).
  struct Span {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
  };

  bool found = false;
  // Found, and its bytes read: a file that cannot be read is never written.
  bool readable = false;
  // Some of its lines end in LF alone or in CR CR LF, so its fields are not
  // where the sysop sees them: it is repaired before it is edited.
  bool lineEndsAmiss = false;
  // The entry a run reads, or the name a new file is made under.
  std::string entryName;
  // The whole file, the end mark and what follows it included.
  std::string bytes;
  // The fields a run read, in their order.
  std::vector<Span> fields;

  // The file with fields replaced: forms maps a field's index to its new
  // bytes without any end (FieldForms.h). A field past the last one there is
  // added after it, each field between them empty, each added field ending in
  // CR LF (and the last field there given a CR LF if it had no end); a field
  // keeps its own end (comma, CR LF, CR), and one that had none but was
  // followed by more gets a comma. Nothing else changes.
  std::string Edited(const std::map<std::size_t, std::string>& forms) const;

  // Whether a new form of field index would be followed by nothing at all in
  // the file edited with forms up to lastField, where an empty text needs its
  // quotes to be a field.
  bool EndsTheData(std::size_t index, std::size_t lastField) const;

  // Where the last field a run read ended; 0 when it read none.
  std::uint64_t LastFieldEnd() const { return fields.empty() ? 0 : fields.back().end; }

 private:
  // Where the data a run reads ends: the first end mark, or the file's end.
  std::uint64_t DataEnd() const;
  // The comma or line end that a field ended with; empty for none.
  std::string EndOf(std::size_t index) const;
};

}  // namespace kelvane
