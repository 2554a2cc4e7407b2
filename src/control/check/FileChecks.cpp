#include "control/check/FileChecks.h"

#include <algorithm>
#include <filesystem>

#include "common/KelvaneError.h"
#include "datafiles/DirectoryLookup.h"
#include "datafiles/NameResolution.h"

namespace kelvane {
namespace {

// A board file's name as the directory lookup compares names.
std::string CaseFree(const std::string& name) { return CaseFreeForm(name).value_or(name); }

// Whether a board file is there but is no regular file: a FIFO, which an open
// waits at until something writes to it, or a device, which may give bytes
// without end. A run gets no further at either.
bool IsSpecialFile(const std::string& name) {
  try {
    const LocatedFile located = LocateFile(ResolveName(name));
    if (located.status != LocatedFile::Status::kFound) return false;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(located.Path(), error);
    return !error &&
           (std::filesystem::is_fifo(status) || std::filesystem::is_character_file(status) ||
            std::filesystem::is_block_file(status) || std::filesystem::is_socket(status));
  } catch (const KelvaneError&) {
    // The reading finds the same fault and reports it.
    return false;
  }
}

}  // namespace

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void AddProblem(BoardCheckContext& check, const BoardFileReading& file, int line, std::string what,
                Effect effect, RunStage stage, std::string stop, int exitStatus) {
  check.problems.push_back(
      {file.Name(), line, std::move(what), effect, stage, std::move(stop), exitStatus});
}

void ReadAsARun(BoardCheckContext& check, BoardFileReading& file, RunStage stage,
                const BoardFileReading::Reading& reading) {
  if (IsSpecialFile(file.Name())) {
    AddProblem(check, file, 1, "the file is a FIFO or a device, not a regular file",
               Effect::kNeverEnds, stage);
    return;
  }
  file.Run(check.files, reading);
}

void AddReadFailure(BoardCheckContext& check, const BoardFileReading& file, RunStage stage,
                    const std::string& shortRead) {
  const MessageKey key = *file.Failure();
  std::string what;
  if (!file.Opened()) {
    what = key == errors::kFileNotFound ? "the file is missing" : "the file cannot be read";
  } else if (key == errors::kInputPastEndOfFile) {
    what = shortRead;
  } else if (key == errors::kOverflow) {
    what = "the number here is too large";
  } else {
    what = "the file cannot be read here";
  }
  AddProblem(check, file, file.FailureLine(), what, Effect::kStopsAtStart, stage, ErrorStop(key),
             key);
}

void CheckLineEnds(BoardCheckContext& check, const BoardFileReading& file) {
  if (const auto lfAlone = file.LinesEndingInLfAlone()) {
    std::string what = "this line ends with LF alone, not CR LF";
    if (lfAlone->second > 1) what += " (" + std::to_string(lfAlone->second) + " lines do)";
    what += "; a run does not end a line there and reads on into the next one";
    AddProblem(check, file, lfAlone->first, what);
  }
}

void CheckSameNames(BoardCheckContext& check, const BoardFileReading& file,
                    const std::string& savedAs) {
  if (!file.Opened()) return;
  const LocatedFile read = LocateFile(ResolveName(file.Name()));
  const std::vector<DirectoryEntry> entries = MatchingFiles(read.directory, CaseFree(file.Name()));
  if (entries.size() < 2) return;
  std::vector<std::string> sorted;
  for (const DirectoryEntry& entry : entries) sorted.push_back(entry.name);
  std::sort(sorted.begin(), sorted.end());
  std::string names;
  for (const std::string& entryName : sorted) names += (names.empty() ? "" : ", ") + entryName;
  std::string what = std::to_string(entries.size()) + " files answer to this name (" + names +
                     "); a run reads " + read.entryName;
  if (!savedAs.empty()) {
    const LocatedFile saved = LocateFile(ResolveName(savedAs));
    if (saved.entryName == read.entryName) {
      what += " and saves the colours there";
    } else {
      what += " but saves the colours in " + saved.entryName + ", so saved colours never show";
    }
  }
  AddProblem(check, file, 1, what + "; remove the others");
}

void CheckCommaCuts(BoardCheckContext& check, const BoardFileReading& file,
                    const std::vector<std::string>& labels) {
  for (std::size_t index = 0; index < file.FieldsRead(); ++index) {
    if (!file.EndedAtComma(index)) continue;
    std::string what = "a comma outside double quotes cuts this line: " + labels[index] +
                       " ends at the comma and ";
    what += index + 1 < labels.size() ? "the rest is read as " + labels[index + 1]
                                      : "the rest is never read";
    AddProblem(check, file, file.LineOfComma(index),
               what + "; put the line in double quotes to keep it whole");
  }
}

}  // namespace kelvane
