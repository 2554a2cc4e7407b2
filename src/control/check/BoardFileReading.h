#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/KelvaneError.h"
#include "control/BoardReading.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// One board file as a run read it: its bytes, where each field began and
// ended, and the error that stopped the reading, if one did. The board check
// reads every file through one of these.
class BoardFileReading {
 public:
  using Reading = std::function<void(FileChannels& files, const ReadingWatch& watch)>;

  explicit BoardFileReading(std::string fileName) : name(std::move(fileName)) {}

  // Reads through `reading`, which reads on channel 1 as the run does, and
  // watches it go. An error ends the reading; it is kept, and the channel
  // closed.
  void Run(FileChannels& files, const Reading& reading);

  const std::string& Name() const { return name; }
  // Whether the reading got past the opening of the file.
  bool Opened() const { return opened; }
  std::optional<MessageKey> Failure() const { return failure; }
  std::size_t FieldsRead() const { return ends.size(); }

  // The line on which field `index` (from 0) begins: the line of its first
  // byte after the blanks the reader skips. For the field whose read failed,
  // where that read began.
  int LineOfField(std::size_t index) const;
  // Whether field `index` ended at a comma, so that the next field comes from
  // the same line.
  bool EndedAtComma(std::size_t index) const;
  // For a field that ended at a comma: the line of that comma, a later one
  // than the field's first where lines end with LF alone.
  int LineOfComma(std::size_t index) const;
  // The line a read that failed had reached; 1 when the open failed.
  int FailureLine() const;
  // The first line that ends with LF alone, and how many do.
  std::optional<std::pair<int, int>> LinesEndingInLfAlone() const;

 private:
  // A line ends at CR LF, at LF alone or at CR alone, as every editor and the
  // field reader between them count lines.
  int LineAt(std::uint64_t offset) const;
  // Before each step and each field: where the channel stands.
  void Note(FileChannels& files);

  std::string name;
  // The file's bytes up to its first 0x1A: what a run sees of it.
  std::string data;
  bool opened = false;
  std::uint64_t position = 0;
  std::vector<std::uint64_t> starts;
  std::vector<std::uint64_t> ends;
  std::optional<MessageKey> failure;
};

}  // namespace kelvane
