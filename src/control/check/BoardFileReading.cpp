/*
 * Follows a reading from outside: before each step and field, the hooks ask the channel how many
 * bytes it has taken, and those positions become the bounds of the fields. The file is then opened
 * a second time to turn the offsets into lines. Until that scan has succeeded, the line queries
 * answer 0, false or nothing.
 */
#include "control/check/BoardFileReading.h"

#include <cassert>
#include <utility>

#include "control/Board.h"

namespace kelvane {

namespace {

// A reading's steps as the check watches them: where the channel stands before
// each step and each field. Their numbers are a run's business.
class WatchedSteps final : public StepCounter {
 public:
  WatchedSteps(std::function<void()> beforeStep, std::function<void()> beforeField)
      : noteStep(std::move(beforeStep)), noteField(std::move(beforeField)) {}

  void BeforeField() override { noteField(); }

 private:
  void Begun(Number) override { noteStep(); }

  std::function<void()> noteStep;
  std::function<void()> noteField;
};

}  // namespace

void BoardFileReading::Run(FileChannels& files, const Reading& reading) {
  WatchedSteps steps([&] { Note(files); },
                     [&] {
                       // Note must come first: it ends the field before this one, so starts is
                       // never more than one longer than ends.
                       Note(files);
                       starts.push_back(position);
                     });
  try {
    reading(files, steps);
  } catch (const KelvaneError& error) {
    failure = error.Key();
    files.CloseChannels({kBoardReadChannel});
  }
  if (opened) CountLines(files);
}

void BoardFileReading::CountLines(FileChannels& files) {
  std::vector<std::uint64_t> offsets{position};
  offsets.insert(offsets.end(), starts.begin(), starts.end());
  for (std::uint64_t end : ends) {
    // The last byte the field took, its comma or line end; EndedAtComma and LineOfComma ask for
    // this offset later.
    if (end > 0) offsets.push_back(end - 1);
  }
  try {
    files.OpenFile("I", kBoardReadChannel, name);
    lines = FileLines::Scan(
        [&](std::uint64_t offset, std::size_t limit) {
          return files.FileBytes(kBoardReadChannel, offset, limit);
        },
        std::move(offsets));
  } catch (const KelvaneError&) {
    // Gone since the reading: its lines are not known.
  }
  files.CloseChannels({kBoardReadChannel});
}

int BoardFileReading::LineOfField(std::size_t index) const {
  if (!lines) return 0;
  return lines->LineOf(index < starts.size() ? starts[index] : position);
}

bool BoardFileReading::EndedAtComma(std::size_t index) const {
  if (!lines || index >= ends.size() || ends[index] == 0) return false;
  return lines->ByteAt(ends[index] - 1) == ',';
}

int BoardFileReading::LineOfComma(std::size_t index) const {
  assert(EndedAtComma(index));
  return lines->LineOf(ends[index] - 1);
}

int BoardFileReading::FailureLine() const {
  // The last field begun is the one whose read failed; with none begun, LineOfField falls back to
  // the last noted position.
  return opened ? LineOfField(starts.empty() ? 0 : starts.size() - 1) : 0;
}

std::optional<FileLines::Finding> BoardFileReading::LinesEndingInLfAlone() const {
  return lines ? lines->LfAlone() : std::nullopt;
}

std::optional<FileLines::Finding> BoardFileReading::LinesEndingInCrCrLf() const {
  return lines ? lines->CrCrLf() : std::nullopt;
}

void BoardFileReading::Note(FileChannels& files) {
  const std::optional<std::uint64_t> taken = files.TakenBytes(kBoardReadChannel);
  if (!taken) return;
  opened = true;
  position = *taken;
  // If a field starts at byte 0 and its read takes 5 bytes, the next note stores 5 as its end. A
  // read that fails is followed by no note, so FieldsRead() leaves that field out.
  if (starts.size() > ends.size()) ends.push_back(position);
}

}  // namespace kelvane
