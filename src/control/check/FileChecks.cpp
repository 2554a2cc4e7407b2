/*
 * Holds what the checks of the single files share. ReadAsARun looks at the kind of file before
 * opening it, then lets the BoardFileReading follow the reading; the other functions turn what
 * that object recorded into problems with a line, an effect and a stage. All problems end up in
 * the one list of the context, through the AddProblem overloads. The questions about line ends,
 * same names and commas make sense only after the reading has run.
 */
#include "control/check/FileChecks.h"

#include <algorithm>
#include <filesystem>

#include "common/KelvaneError.h"
#include "console/text/QuotedText.h"
#include "control/Board.h"
#include "datafiles/BoardFileTrust.h"
#include "datafiles/DirectoryLookup.h"
#include "datafiles/NameResolution.h"
#include "datafiles/TrustedLinks.h"

namespace kelvane {
namespace {

// A board file's name as the directory lookup compares names.
std::string CaseFree(const std::string& name) { return CaseFreeForm(name).value_or(name); }

// What opening a board file does when it is no regular file: a FIFO is read
// as its writer sends (with none, as an empty file; while one sends nothing,
// the read waits), and a device may give bytes without end; a device that
// ends at once is read as an empty file. Either is refused where another user
// can have put it there (datafiles/TrustedLinks.h).
enum class SpecialFile { kNone, kEmptyDevice, kFifo, kEndlessDevice, kPlanted };

struct SpecialFileFound {
  SpecialFile kind = SpecialFile::kNone;
  // Set for kPlanted alone; for the other kinds, 0 says nothing about the owner.
  uid_t owner = 0;
};

// Finds the kind from the file's status, without opening it for that, because opening a FIFO can
// wait. A missing file, a directory or a failed status query gives kNone, so that the reading
// meets the fault itself and reports it as a run would.
SpecialFileFound SpecialFileOf(const BoardCheckContext& check, const std::string& name) {
  try {
    const LocatedFile located = LocateFile(ResolveName(name));
    if (located.status != LocatedFile::Status::kFound) return {};
    std::error_code error;
    // Follows symbolic links, so a link to a FIFO counts as a FIFO.
    const std::filesystem::file_status status = std::filesystem::status(located.Path(), error);
    if (error || std::filesystem::is_regular_file(status) ||
        std::filesystem::is_directory(status)) {
      return {};
    }
    // Asked before the kinds are told apart: a FIFO that another user may have put there is
    // reported as refused, not as one the run waits on. Without an answer about the owner, only
    // the kind decides.
    const std::optional<BoardFileTrust> trust = TrustOfBoardFile(name);
    if (trust && !PutThereByTrustedUser(trust->owner, trust->directory)) {
      return {SpecialFile::kPlanted, trust->owner};
    }
    if (std::filesystem::is_fifo(status) || std::filesystem::is_socket(status)) {
      return {SpecialFile::kFifo};
    }
    return {check.host.deviceEndsAtOnce(located.Path()) ? SpecialFile::kEmptyDevice
                                                        : SpecialFile::kEndlessDevice};
  } catch (const KelvaneError&) {
    // The reading finds the same fault and reports it.
    return {};
  }
}

// Any name but the first three falls to the title's stage, so a further board file would need a
// line of its own here.
RunStage StageOfFile(const std::string& name) {
  if (name == kUtilityListFile) return RunStage::kUtilityList;
  if (name == kSettingsFile) return RunStage::kSettings;
  if (name == kColorFile) return RunStage::kColorReading;
  return RunStage::kTitle;
}

}  // namespace

// Text that does not stand for itself gets the terminal form whatever `quoted` says; the flag only
// chooses between plain text and text in quotes for the rest.
std::string FromOutside(const BoardCheckHost& host, const std::string& text, bool quoted) {
  if (!StandsForItself(text)) return QuotedForTerminal(text, host.utf8);
  return quoted ? InQuotes(text) : text;
}

void AddWarning(BoardCheckContext& check, const BoardFileReading& file, int line,
                std::string what) {
  AddProblem(check, file, line, std::move(what), Effect::kGoesOn, StageOfFile(file.Name()));
}

void AddProblem(BoardCheckContext& check, const BoardFileReading& file, int line, std::string what,
                Effect effect, RunStage stage, std::string stop, int exitStatus) {
  check.problems.push_back(
      {file.Name(), line, std::move(what), effect, stage, std::move(stop), exitStatus});
}

void AddProblem(BoardCheckContext& check, const BoardFileReading& file, int line,
                ValueProblem problem) {
  AddProblem(check, file, line, std::move(problem.what), problem.effect, problem.stage,
             std::move(problem.stop), problem.exitStatus);
}

BoardCheckContext::BoardCheckContext(FileChannels& boardFiles, const BoardCheckHost& checkHost)
    : files(boardFiles),
      host(checkHost),
      utilityList(std::string(kUtilityListFile)),
      settings(std::string(kSettingsFile)),
      colors(std::string(kColorFile)),
      title(std::string(kTitleFile)) {}

// Three of the kinds return before the file is opened, so the check does not wait on a FIFO or
// read a device without end. The reading then stays as constructed: not opened, no fields and no
// failure. Callers must therefore not take a missing failure as proof that the file was read.
void ReadAsARun(BoardCheckContext& check, BoardFileReading& file, RunStage stage,
                const BoardFileReading::Reading& reading) {
  const SpecialFileFound special = SpecialFileOf(check, file.Name());
  switch (special.kind) {
    case SpecialFile::kPlanted:
      AddProblem(check, file, 0,
                 "the file is a FIFO or a device of user " + UserName(special.owner) +
                     ", in a directory that others may write, so that user may have put it "
                     "there; a run does not read it",
                 Effect::kStopsAtStart, stage, ErrorStop(errors::kPathFileAccessError),
                 errors::kPathFileAccessError);
      return;
    case SpecialFile::kFifo:
      AddProblem(check, file, 0,
                 "the file is a FIFO, not a regular file: a run reads what a writer sends "
                 "through it (with none, an empty file) and waits while the writer sends nothing",
                 Effect::kNeverEnds, stage);
      return;
    case SpecialFile::kEndlessDevice:
      AddProblem(check, file, 0, "the file is a device, not a regular file", Effect::kNeverEnds,
                 stage);
      return;
    case SpecialFile::kEmptyDevice:
      AddWarning(check, file, 0,
                 "the file is a device that ends at once; a run reads it as an empty file");
      break;
    case SpecialFile::kNone:
      break;
  }
  file.Run(check.files, reading);
}

void AddReadFailure(BoardCheckContext& check, const BoardFileReading& file, RunStage stage,
                    const std::string& shortRead) {
  // Callers must have seen that Failure() holds a key; an empty optional must not be dereferenced.
  const MessageKey key = *file.Failure();
  std::string what;
  // An open that failed is told apart first, since the later messages speak of a place in the
  // file. FailureLine() is 0 in that case, which makes it a problem of the whole file.
  if (!file.Opened()) {
    what = key == errors::kFileNotFound ? "the file is missing" : "the file cannot be read";
  } else if (key == errors::kInputPastEndOfFile) {
    what = shortRead;
  } else if (key == errors::kOverflow) {
    what = "the number here is too large";
  } else {
    what = "the file cannot be read here";
  }
  // The error number doubles as the exit status the run ends with.
  AddProblem(check, file, file.FailureLine(), what, Effect::kStopsAtStart, stage, ErrorStop(key),
             key);
}

// Gives at most one problem for each kind of line end, at the first line that has it, however many
// lines do.
std::vector<std::pair<int, ValueProblem>> LineEndProblems(const BoardFileReading& file) {
  const auto linesDo = [](const FileLines::Finding& finding) {
    // With a count of 3 this adds " (3 lines do)"; a single line needs no count.
    return finding.count > 1 ? " (" + std::to_string(finding.count) + " lines do)" : "";
  };
  const RunStage stage = StageOfFile(file.Name());
  std::vector<std::pair<int, ValueProblem>> problems;
  if (const auto lfAlone = file.LinesEndingInLfAlone()) {
    problems.push_back(
        {lfAlone->firstLine,
         {"this line ends with LF alone, not CR LF" + linesDo(*lfAlone) +
              "; a run does not end a line there and reads on into the next one",
          Effect::kGoesOn, stage, {}, 0}});
  }
  if (const auto crCrLf = file.LinesEndingInCrCrLf()) {
    problems.push_back(
        {crCrLf->firstLine,
         {"this line ends with CR CR LF, not CR LF" + linesDo(*crCrLf) +
              "; a run reads an empty line after it, and every line below moves down one "
              "(a CR LF was added to a line that had one: see kelvane(5))",
          Effect::kGoesOn, stage, {}, 0}});
  }
  return problems;
}

void CheckLineEnds(BoardCheckContext& check, const BoardFileReading& file) {
  for (auto& [line, problem] : LineEndProblems(file)) {
    AddProblem(check, file, line, std::move(problem));
  }
}

// Gives nothing for a file that was not opened or whose name only one directory entry matches.
// Otherwise it holds the entry a run reads, together with all the matching names.
std::optional<SameNames> SameNamesOf(const BoardFileReading& file) {
  if (!file.Opened()) return std::nullopt;
  SameNames names{LocateFile(ResolveName(file.Name())), {}};
  for (const DirectoryEntry& entry : MatchingFiles(names.read.directory, CaseFree(file.Name()))) {
    names.entries.push_back(entry.name);
  }
  if (names.entries.size() < 2) return std::nullopt;
  // A directory lists its entries in no fixed order; sorting keeps the report the same from one
  // check to the next.
  std::sort(names.entries.begin(), names.entries.end());
  return names;
}

void CheckSameNames(BoardCheckContext& check, const BoardFileReading& file,
                    const std::string& savedAs) {
  const std::optional<SameNames> same = SameNamesOf(file);
  if (!same) return;
  const LocatedFile& read = same->read;
  std::string names;
  for (const std::string& entryName : same->entries) names += (names.empty() ? "" : ", ") + entryName;
  std::string what = std::to_string(same->entries.size()) + " files answer to this name (" + names +
                     "); a run reads " + read.entryName;
  // An empty savedAs leaves out the part about saving. Otherwise the name is looked up as for a
  // read, and comparing the two entries shows whether a save lands in the file that is read.
  if (!savedAs.empty()) {
    const LocatedFile saved = LocateFile(ResolveName(savedAs));
    if (saved.entryName == read.entryName) {
      what += " and saves the colours there";
    } else {
      what += " but saves the colours in " + saved.entryName + ", so saved colours never show";
    }
  }
  AddWarning(check, file, 0, what + "; remove the others");
}

// Needs a label for every field read, as labels is indexed by field. With two labels, a comma
// after the first field hands the rest to the second; a comma after the second leaves the rest
// unread.
void CheckCommaCuts(BoardCheckContext& check, const BoardFileReading& file,
                    const std::vector<std::string>& labels) {
  for (std::size_t index = 0; index < file.FieldsRead(); ++index) {
    if (!file.EndedAtComma(index)) continue;
    std::string what = "a comma outside double quotes cuts this line: " + labels[index] +
                       " ends at the comma and ";
    what += index + 1 < labels.size() ? "the rest is read as " + labels[index + 1]
                                      : "the rest is never read";
    // Reported at the comma, which may lie on a later line than the start of the field.
    AddWarning(check, file, file.LineOfComma(index),
               what + "; put the line in double quotes to keep it whole");
  }
}

}  // namespace kelvane
