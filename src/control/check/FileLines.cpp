#include "control/check/FileLines.h"

#include <algorithm>
#include <cassert>

namespace kelvane {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 16;

void Note(FileLines::Finding& finding, int line) {
  if (finding.count++ == 0) finding.firstLine = line;
}

}  // namespace

FileLines FileLines::Scan(const BlockReader& read, std::vector<std::uint64_t> offsets) {
  FileLines result;
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  for (std::uint64_t offset : offsets) result.answers.push_back({offset, 0, std::nullopt});

  // The line of the byte being looked at, counting the line ends before it.
  int line = 1;
  // The last two bytes before it: a CR ends a line only when no LF follows.
  int before = -1;
  int beforeThat = -1;
  // The answers before `reached` have their byte, those before `resolved`
  // their line too (a blank at the offset defers the line to the next byte).
  std::size_t reached = 0;
  std::size_t resolved = 0;
  bool endsWithLineEnd = false;
  std::uint64_t offset = 0;
  bool any = false;
  for (bool more = true; more;) {
    const std::string block = read(offset, kBlockSize);
    more = block.size() == kBlockSize;
    for (std::size_t i = 0; i < block.size(); ++i, ++offset) {
      const char byte = block[i];
      if (byte == '\x1A') {
        more = false;
        break;
      }
      any = true;
      if (before == '\r' && byte != '\n') ++line;
      if (byte == '\n' && before == '\r' && beforeThat == '\r') {
        // The first CR ended the line of text, the second an empty line.
        Note(result.crCrLf, line - 1);
      }
      while (reached < result.answers.size() && result.answers[reached].offset == offset) {
        result.answers[reached++].byte = byte;
      }
      while (resolved < reached && byte != ' ') result.answers[resolved++].line = line;
      if (byte == '\n') {
        if (before != '\r') Note(result.lfAlone, line);
        ++line;
      }
      endsWithLineEnd = byte == '\n' || byte == '\r';
      beforeThat = before;
      before = byte;
    }
  }
  // A CR at the very end ends its line, as does a LF.
  if (before == '\r') ++line;
  result.lines = !any ? 0 : endsWithLineEnd ? line - 1 : line;
  for (std::size_t i = resolved; i < result.answers.size(); ++i) {
    result.answers[i].line = result.lines;
  }
  return result;
}

const FileLines::Answer& FileLines::AnswerFor(std::uint64_t offset) const {
  const auto at = std::lower_bound(
      answers.begin(), answers.end(), offset,
      [](const Answer& answer, std::uint64_t wanted) { return answer.offset < wanted; });
  assert(at != answers.end() && at->offset == offset);
  return *at;
}

int FileLines::LineOf(std::uint64_t offset) const { return AnswerFor(offset).line; }

std::optional<char> FileLines::ByteAt(std::uint64_t offset) const { return AnswerFor(offset).byte; }

}  // namespace kelvane
