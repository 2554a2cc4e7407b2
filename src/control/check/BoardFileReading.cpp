#include "control/check/BoardFileReading.h"

#include <algorithm>
#include <cassert>

#include "control/Board.h"

namespace kelvane {
namespace {

constexpr int kReadChannel = kBoardReadChannel;
// Board files are a few lines; a larger one is looked at up to here.
constexpr std::size_t kLookedAtBytes = std::size_t{1} << 20;

}  // namespace

void BoardFileReading::Run(FileChannels& files, const Reading& reading) {
  const ReadingWatch watch{[&](std::uint16_t) { Note(files); },
                           [&] {
                             Note(files);
                             starts.push_back(position);
                           }};
  try {
    reading(files, watch);
  } catch (const KelvaneError& error) {
    failure = error.Key();
    files.CloseChannels({kReadChannel});
  }
}

int BoardFileReading::LineOfField(std::size_t index) const {
  if (index >= starts.size()) return LineAt(position);
  return LineAt(starts[index]);
}

bool BoardFileReading::EndedAtComma(std::size_t index) const {
  if (index >= ends.size()) return false;
  const std::uint64_t end = ends[index];
  return end > 0 && end <= data.size() && data[end - 1] == ',';
}

int BoardFileReading::LineOfComma(std::size_t index) const {
  assert(EndedAtComma(index));
  return LineAt(ends[index] - 1);
}

int BoardFileReading::FailureLine() const { return opened ? LineOfField(starts.size() - 1) : 1; }

std::optional<std::pair<int, int>> BoardFileReading::LinesEndingInLfAlone() const {
  int count = 0;
  int first = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\n' || (i > 0 && data[i - 1] == '\r')) continue;
    if (count++ == 0) first = LineAt(i);
  }
  if (count == 0) return std::nullopt;
  return std::pair{first, count};
}

int BoardFileReading::LineAt(std::uint64_t offset) const {
  std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(offset, data.size()));
  while (at < data.size() && data[at] == ' ') ++at;
  int line = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

void BoardFileReading::Note(FileChannels& files) {
  const std::optional<std::uint64_t> taken = files.TakenBytes(kReadChannel);
  if (!taken) return;
  if (!opened) {
    opened = true;
    data = files.FileBytes(kReadChannel, kLookedAtBytes);
    data = data.substr(0, data.find('\x1A'));
  }
  position = *taken;
  if (starts.size() > ends.size()) ends.push_back(position);
}

}  // namespace kelvane
