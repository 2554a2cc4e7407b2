/*
 * Lists the repairs a board needs by comparing the check's reading of each file with the setup's
 * image of it, and changes nothing itself. FindRepairs goes through the files in BoardFile order
 * and looks for the go script last. The order matters to callers, because the repairs page numbers
 * the entries by their place and hands that place back to the draft. A file that was not found
 * yields at most the missing-file entry.
 */
#include "control/setup/RepairsFound.h"

#include <filesystem>

#include "common/KelvaneError.h"
#include "control/Board.h"
#include "control/check/BoardProblems.h"

namespace kelvane {
namespace {

constexpr std::string_view kGoProgram = "go";

// The utility list's stop at the start when only blanks follow its last
// field: the end test finds them, the read that follows finds no field.
bool BlanksAfterTheLastField(const BoardFileImage& image) {
  // With the last field ending at 10 and the data at 13, three blanks between them make the search
  // stop at 13 or later, and the answer is yes. When blanks run to the end of the bytes the search
  // gives npos, the largest size, which passes the same test. Nothing after the field, 10 and 10,
  // is no.
  const std::size_t from = image.LastFieldEnd();
  const std::size_t dataEnd = DataEndOf(image.bytes);
  if (from >= dataEnd) return false;
  return image.bytes.find_first_not_of(' ', from) >= dataEnd;
}

}  // namespace

// The reference points into check, so it is good only as long as check is.
const BoardFileReading& ReadingOf(const BoardCheckContext& check, BoardFile file) {
  switch (file) {
    case BoardFile::kUtilityList:
      return check.utilityList;
    case BoardFile::kSettings:
      return check.settings;
    case BoardFile::kColors:
      return check.colors;
    case BoardFile::kTitle:
      break;
  }
  return check.title;
}

std::vector<BoardRepair> FindRepairs(const BoardCheckContext& check,
                                     const std::array<BoardFileImage, kBoardFileCount>& images) {
  std::vector<BoardRepair> repairs;
  // Found out before the main loop, since a missing first file can be judged only when the later
  // ones are known.
  bool anyFound = false;
  for (const BoardFileImage& image : images) anyFound = anyFound || image.found;
  for (std::size_t index = 0; index < kBoardFileCount; ++index) {
    const auto file = static_cast<BoardFile>(index);
    const BoardFileImage& image = images[index];
    const BoardFileReading& reading = ReadingOf(check, file);
    const std::string& name = image.entryName;
    if (!image.found) {
      // A new board is made whole by its first save.
      if (anyFound) {
        repairs.push_back({BoardRepair::Kind::kMissingFile, file, name + ": the file is missing",
                           "make " + name + " from the built-in defaults (the sample board's)",
                           {name}});
      }
      continue;
    }
    if (image.readable) {
      // Each faulty line gets an entry of its own, though the action named in every one of them
      // rewrites the whole file.
      for (const auto& [line, problem] : LineEndProblems(reading)) {
        repairs.push_back({BoardRepair::Kind::kLineEnds, file,
                           name + ":" + std::to_string(line) + ": " + problem.what,
                           "rewrite " + name + " with every line ending in CR LF",
                           {name}});
      }
    }
    // The failure code says only that the data ran out; the look at the bytes makes sure that
    // trailing blanks are what is there before their removal is offered.
    if (file == BoardFile::kUtilityList && image.readable &&
        reading.Failure() == errors::kInputPastEndOfFile && BlanksAfterTheLastField(image)) {
      repairs.push_back(
          {BoardRepair::Kind::kTrailingBlanks, file,
           name + ":" + std::to_string(reading.FailureLine()) +
               ": only blanks follow the last line end; the end test finds more to read, the "
               "read finds no utility, and a run stops here: " +
               ErrorStop(errors::kInputPastEndOfFile),
           "remove the blanks after the last line end of " + name,
           {name}});
    }
    // This stands outside the readable test, so second spellings are looked for in an unreadable
    // file's reading too. The entry a run reads is kept out of others, the names handed over for
    // removal: with three entries the sentence counts 3 and the action lists 2.
    if (const std::optional<SameNames> same = SameNamesOf(reading)) {
      std::vector<std::string> others;
      std::string listed;
      for (const std::string& entry : same->entries) {
        if (entry == same->read.entryName) continue;
        others.push_back(entry);
        listed += (listed.empty() ? "" : ", ") + entry;
      }
      repairs.push_back(
          {BoardRepair::Kind::kSecondSpelling, file,
           name + ": " + std::to_string(same->entries.size()) +
               " files answer to this name; a run reads " + same->read.entryName,
           "remove " + listed + ", which a run never reads, and keep " + same->read.entryName,
           others});
    }
  }
  // The error_code form gives false on a file system failure instead of throwing. The name is
  // relative, so the current directory is searched.
  std::error_code error;
  const bool goInBoard = std::filesystem::exists(std::string(kGoProgram), error);
  if (!check.host.findProgram(std::string(kGoProgram)) && !goInBoard) {
    repairs.push_back({BoardRepair::Kind::kGoScript, BoardFile::kUtilityList,
                       "no program go is on the commands' PATH: B runs \"go\" with the BBS "
                       "argument, and \"go kelvane\" after it",
                       "write a go script in the board to start the BBS from (edit it, and put "
                       "the board's directory on PATH)",
                       {std::string(kGoProgram)}});
  }
  return repairs;
}

}  // namespace kelvane
