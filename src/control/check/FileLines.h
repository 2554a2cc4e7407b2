#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

// How the lines of a board file lie, found in one pass over its bytes up to
// the first 0x1A (what a run sees of it), however long the file: a line ends
// at CR LF, at LF alone or at CR alone, as every editor and the field reader
// between them count lines. Only the answers are kept, never the bytes.
class FileLines {
 public:
  // Gives the file's bytes from offset on, at most limit of them; fewer at
  // the end of the file.
  using BlockReader = std::function<std::string(std::uint64_t offset, std::size_t limit)>;

  // Scans the file and answers for each of offsets (in any order).
  static FileLines Scan(const BlockReader& read, std::vector<std::uint64_t> offsets);

  // The line of the first byte at or after offset that is not a blank, where
  // a reader starting there begins its field; at the end of the file the last
  // line; 0 for an empty file. offset must be one of those scanned for.
  int LineOf(std::uint64_t offset) const;
  // The byte at offset, if the file has one there. offset must be one of
  // those scanned for.
  std::optional<char> ByteAt(std::uint64_t offset) const;

  // How many lines the file has: a last line without a line end counts.
  int Count() const { return lines; }

  // A line end of a kind the sysop did not mean: the first line with it, and
  // how many lines have it.
  struct Finding {
    int firstLine = 0;
    int count = 0;
    bool operator==(const Finding&) const = default;
  };
  // Lines that end with LF alone, which a run does not take as a line end.
  std::optional<Finding> LfAlone() const { return Found(lfAlone); }
  // Lines that end with CR CR LF, which a run reads as the line and then an
  // empty one.
  std::optional<Finding> CrCrLf() const { return Found(crCrLf); }

 private:
  struct Answer {
    std::uint64_t offset;
    int line;
    std::optional<char> byte;
  };
  static std::optional<Finding> Found(const Finding& finding) {
    if (finding.count == 0) return std::nullopt;
    return finding;
  }
  const Answer& AnswerFor(std::uint64_t offset) const;

  std::vector<Answer> answers;  // by offset
  int lines = 0;
  Finding lfAlone;
  Finding crCrLf;
};

}  // namespace kelvane
