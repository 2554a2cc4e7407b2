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
#include "control/check/FileLines.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// One board file as a run read it: where each field began and ended, the
// error that stopped the reading, if one did, and how its lines lie. The
// board check reads every file through one of these.
//
// Lines are numbered from 1; line 0 stands for the whole file, for a file that
// could not be opened or has no bytes. No line is past the file's last.
class BoardFileReading {
 public:
  using Reading = std::function<void(FileChannels& files, StepCounter& steps)>;

  explicit BoardFileReading(std::string fileName) : name(std::move(fileName)) {}

  // Reads through `reading`, which reads on the board's reading channel as the
  // run does, and watches it go. An error ends the reading; it is kept, and
  // the channel closed. Then the file is opened once more and its lines
  // counted.
  void Run(FileChannels& files, const Reading& reading);

  const std::string& Name() const { return name; }
  // Whether the reading got past the opening of the file.
  bool Opened() const { return opened; }
  std::optional<MessageKey> Failure() const { return failure; }
  std::size_t FieldsRead() const { return ends.size(); }

  // Where field `index` (from 0) lies in the file's bytes: from where its read
  // began (before the blanks the reader skips) to where it ended (its comma
  // or line end taken). index below FieldsRead().
  std::pair<std::uint64_t, std::uint64_t> FieldBytes(std::size_t index) const {
    return {starts[index], ends[index]};
  }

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
  // The line a read that failed had reached; 0 when the open failed.
  int FailureLine() const;
  // Line ends that a run does not take as the sysop meant them.
  std::optional<FileLines::Finding> LinesEndingInLfAlone() const;
  std::optional<FileLines::Finding> LinesEndingInCrCrLf() const;

 private:
  // Before each step and each field: where the channel stands.
  void Note(FileChannels& files);
  void CountLines(FileChannels& files);

  std::string name;
  bool opened = false;
  std::uint64_t position = 0;
  std::vector<std::uint64_t> starts;
  std::vector<std::uint64_t> ends;
  std::optional<MessageKey> failure;
  std::optional<FileLines> lines;
};

}  // namespace kelvane
