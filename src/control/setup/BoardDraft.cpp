/*
 * Keeps a board in memory while it is edited, and turns the edits into whole new file contents.
 * Read runs the board check and takes from it the byte range and value of each field; Set and
 * Reset touch only the typed layer laid over those values. Save compares the two layers, builds
 * every file's new bytes with the values expected back, and hands them to WriteBoardFiles in one
 * call. After a successful save the draft replaces itself with a fresh Read, as it does after
 * nearly every repair, since byte ranges and repairs describe the disk only as it was last read.
 */
#include "control/setup/BoardDraft.h"

#include <filesystem>
#include <map>

#include "common/KelvaneError.h"
#include "control/Board.h"
#include "control/BoardColors.h"
#include "control/ReadStatement.h"
#include "control/check/FileChecks.h"
#include "control/setup/BoardDefaults.h"
#include "control/setup/BoardFileWriter.h"
#include "control/setup/FieldForms.h"
#include "control/setup/RepairsFound.h"
#include "datafiles/DirectoryLookup.h"
#include "datafiles/NameResolution.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// Value returns a reference, so the empty value needs an object that outlives the call.
const std::string kNoValue;

// The enumerators serve as array indexes, and Read casts indexes back to them, so they must run
// from 0 to kBoardFileCount - 1 without gaps.
std::size_t FileIndex(BoardFile file) { return static_cast<std::size_t>(file); }

// A field's value as the run read it.
std::string ValueRead(const BoardCheckContext& check, const BoardField& field) {
  // Utility commands are counted from 1 in the run's state and from 0 in BoardFields, so field 0
  // reads slot 1. Colours give an empty string here; Read takes their texts from ColorTexts
  // instead.
  switch (field.file) {
    case BoardFile::kUtilityList:
      return check.state.utilityCommands[static_cast<int>(field.index) + 1];
    case BoardFile::kSettings:
      return check.state.settings.*kSettingLines[field.index].value;
    case BoardFile::kTitle:
      return check.state.promptLine;
    case BoardFile::kColors:
      break;
  }
  return {};
}

// The colour fields' texts, as the run's number reads delimit them, without
// the blanks and the line end around them.
std::vector<std::string> ColorTexts(FileChannels& files, std::size_t count) {
  std::vector<std::string> texts = ColorFieldTexts(files, count);
  // " 14\r\n" loses its first blank, then everything after the 4, and leaves "14". A text of
  // blanks alone becomes empty: the first erase takes it all, and in the second npos + 1 wraps to
  // 0.
  for (std::string& text : texts) {
    text.erase(0, text.find_first_not_of(" \t\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
  }
  return texts;
}

// The whole of a board file, through the file layer; nullopt when it cannot
// be opened.
std::optional<std::string> WholeFile(FileChannels& files, std::string_view name) {
  try {
    files.OpenFile("I", kBoardReadChannel, name);
  } catch (const KelvaneError&) {
    return std::nullopt;
  }
  std::string bytes = WholeFileOn(files, kBoardReadChannel);
  // The same channel serves each file in turn, so it must be free again before the next open.
  files.CloseChannels({kBoardReadChannel});
  return bytes;
}

std::string WithFile(std::string_view file, const std::string& sentence) {
  return std::string(file) + ": " + sentence;
}

}  // namespace

BoardDraft BoardDraft::Read(FileChannels& files, const BoardCheckHost& host) {
  // The check has to run first: the readings, the values in its state and the repairs below are
  // all taken from its results.
  BoardCheckContext check(files, host);
  RunBoardCheck(check);

  BoardDraft draft(host);
  for (std::size_t index = 0; index < kBoardFileCount; ++index) {
    const auto file = static_cast<BoardFile>(index);
    BoardFileImage& image = draft.images[index];
    const std::string name(BoardFileName(file));
    image.entryName = name;
    LocatedFile located;
    try {
      located = LocateFile(ResolveName(name));
    } catch (const KelvaneError&) {
      // A name that cannot be resolved or looked up counts as a missing file, and the image keeps
      // the standard name as the one to create.
      located.status = LocatedFile::Status::kNoDirectory;
    }
    if (located.status != LocatedFile::Status::kFound) continue;
    image.found = true;
    image.entryName = located.entryName;
    const BoardFileReading& reading = ReadingOf(check, file);
    // Only a regular file is read whole: a FIFO would wait for a writer, a
    // device might never end.
    std::error_code error;
    // Skipping here leaves the image found but not readable and without fields, so its values show
    // as empty and Save refuses to write it.
    if (!std::filesystem::is_regular_file(located.Path(), error)) continue;
    if (std::optional<std::string> bytes = WholeFile(files, name)) {
      image.readable = true;
      image.bytes = std::move(*bytes);
    }
    // Byte ranges are kept beside the bytes so that a save can replace single fields and leave the
    // rest of the file alone.
    for (std::size_t field = 0; field < reading.FieldsRead(); ++field) {
      const auto [begin, end] = reading.FieldBytes(field);
      image.fields.push_back({begin, end});
    }
    image.lineEndsAmiss = reading.LinesEndingInLfAlone() || reading.LinesEndingInCrCrLf();
  }

  const std::vector<BoardField>& fields = BoardFields();
  const BoardFileImage& colors = draft.images[FileIndex(BoardFile::kColors)];
  const std::vector<std::string> colorTexts =
      colors.readable ? ColorTexts(files, colors.fields.size()) : std::vector<std::string>{};
  draft.fileValues.resize(fields.size());
  draft.typed.resize(fields.size());
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const BoardField& field = fields[index];
    const BoardFileImage& image = draft.images[FileIndex(field.file)];
    // The value stays nullopt rather than empty, which lets Value tell a field the file does not
    // reach from one that is there and blank.
    if (!image.found || field.index >= image.fields.size()) continue;
    if (field.file == BoardFile::kColors) {
      if (field.index < colorTexts.size()) draft.fileValues[index] = colorTexts[field.index];
    } else {
      draft.fileValues[index] = ValueRead(check, field);
    }
  }
  draft.repairs = FindRepairs(check, draft.images);
  return draft;
}

bool BoardDraft::IsNewBoard() const {
  for (const BoardFileImage& image : images) {
    if (image.found) return false;
  }
  return true;
}

bool BoardDraft::Found(BoardFile file) const { return images[FileIndex(file)].found; }

const std::string& BoardDraft::EntryName(BoardFile file) const {
  return images[FileIndex(file)].entryName;
}

const std::string& BoardDraft::Value(std::size_t field) const {
  // The order decides what the sysop sees: typed, then read, then empty for a found file, and the
  // default only when the file is missing. The reference points into the draft, so Set or Reset on
  // the field, or a new Read, can end it.
  if (typed[field]) return *typed[field];
  if (fileValues[field]) return *fileValues[field];
  if (Found(BoardFields()[field].file)) return kNoValue;
  return DefaultFieldValues()[field];
}

bool BoardDraft::Changed(std::size_t field) const {
  // Two optionals are compared: where the file gave no value, anything typed differs from nullopt,
  // even an empty text. Typing the file's own value again is no change.
  return typed[field] && typed[field] != fileValues[field];
}

bool BoardDraft::AnyChanged() const {
  for (std::size_t field = 0; field < typed.size(); ++field) {
    if (Changed(field)) return true;
  }
  return false;
}

std::optional<std::string> BoardDraft::RefusalOf(std::size_t field, std::string_view value) const {
  // The field is judged here as if data followed it. Save asks again with its real place in the
  // file, so it may still refuse a value that Set took.
  const FieldForm form = BoardFields()[field].kind == FieldKind::kColor
                             ? NumberFieldForm(value)
                             : TextFieldForm(value, false);
  if (form.refusal.empty()) return std::nullopt;
  return form.refusal;
}

std::optional<std::string> BoardDraft::Set(std::size_t field, std::string_view value) {
  if (auto refusal = RefusalOf(field, value)) return refusal;
  typed[field] = std::string(value);
  return std::nullopt;
}

void BoardDraft::Reset(std::size_t field) { typed[field].reset(); }

std::vector<ValueProblem> BoardDraft::ProblemsOf(std::size_t field,
                                                 std::string_view value) const {
  const BoardField& info = BoardFields()[field];
  const std::string text(value);
  std::vector<ValueProblem> problems;
  const auto add = [&](std::optional<ValueProblem> problem) {
    if (problem) problems.push_back(std::move(*problem));
  };
  switch (info.kind) {
    case FieldKind::kCommandLine: {
      // Of the settings, only the editor command can run at the start, and whether it does hangs
      // on the colour switch. The switch is taken through Value, so one typed but not yet saved
      // already counts.
      const bool editor = info.file == BoardFile::kSettings && info.index == kEditorSetting;
      SystemSettings settings;
      settings.colorSwitch = Value(*FindBoardField("setting.1"));
      const bool runsAtStart =
          editor && StartBranchOf(settings) == StartBranch::kEditorFirst;
      return CommandLineProblems(text, info.label, *host, runsAtStart);
    }
    case FieldKind::kBbsArgument:
      return BbsArgumentProblems(text, *host);
    case FieldKind::kColorSwitch:
      add(ColorSwitchProblem(text, *host));
      break;
    case FieldKind::kKeptText:
      break;
    case FieldKind::kColor: {
      // The text and the number are judged separately and both can add a problem: "12abc" gets the
      // warning about its text, and then the 12 it begins with is checked as a colour.
      add(ColorTextProblem(info.index, text, *host));
      const ParsedNumber parsed = ParseNumber(text);
      if (parsed.error != 0) {
        problems.push_back(ColorStopProblem(info.index, parsed.error));
      } else {
        for (ValueProblem& problem : ColorValueProblems(info.index, parsed.value)) {
          problems.push_back(std::move(problem));
        }
      }
      break;
    }
    case FieldKind::kTitle:
      add(TitleProblem(text));
      break;
  }
  return problems;
}

std::vector<ValueProblem> BoardDraft::Problems(std::size_t field) const {
  return ProblemsOf(field, Value(field));
}

bool BoardDraft::ChangeStopsARun() const { return StopOfChanges().has_value(); }

std::optional<std::string> BoardDraft::StopOfChanges() const {
  for (std::size_t field = 0; field < typed.size(); ++field) {
    // Unchanged fields are passed over, so a stop that was already in the files does not block
    // saving a change elsewhere.
    if (!Changed(field)) continue;
    for (const ValueProblem& problem : Problems(field)) {
      if (problem.effect != Effect::kGoesOn) {
        return BoardFields()[field].key + ": " + ProblemSentence(problem);
      }
    }
  }
  return std::nullopt;
}

SaveResult BoardDraft::Save(FileChannels& files) {
  SaveResult result;
  const std::vector<BoardField>& fields = BoardFields();
  if (auto stop = StopOfChanges()) {
    result.refusal = std::move(*stop);
    return result;
  }

  std::vector<FileWrite> writes;
  // Taken once for all files: when none of the four exists, each is written whole, changed or not.
  const bool newBoard = IsNewBoard();
  for (std::size_t index = 0; index < kBoardFileCount; ++index) {
    const auto file = static_cast<BoardFile>(index);
    const BoardFileImage& image = images[index];
    // A file of a new board is written whole; any other only where it changed.
    bool whole = !image.found && (newBoard || makeWhole[index]);
    for (std::size_t field = 0; field < fields.size(); ++field) {
      // One changed field is enough to make a missing file whole, since a file cannot be made with
      // that field alone.
      whole = whole || (!image.found && fields[field].file == file && Changed(field));
    }
    std::map<std::size_t, std::string> values;
    // Ends as the place of the last field with a value, which relies on BoardFields listing a
    // file's fields in rising order.
    std::size_t lastValued = 0;
    for (std::size_t field = 0; field < fields.size(); ++field) {
      if (fields[field].file != file) continue;
      if (Changed(field) || whole) values[fields[field].index] = Value(field);
      if (!Value(field).empty()) lastValued = fields[field].index;
    }
    // A utility list made whole ends after its last utility.
    if (file == BoardFile::kUtilityList && whole) {
      // With utilities 9 and 10 empty, lastValued is 7 and places 8 and 9 are dropped. An empty
      // utility between two others stays, as the later ones would move up without it. With all of
      // them empty, place 0 remains as an empty field.
      values.erase(values.upper_bound(lastValued), values.end());
    }
    // Leaving before the two refusals below means that a file which cannot be written blocks a
    // save only when it has something to write.
    if (values.empty()) continue;
    const std::string& name = image.entryName;
    // Without its bytes there is nothing to edit, and a write would lose what the file holds.
    if (image.found && !image.readable) {
      result.refusal = WithFile(name, "it is no regular file that can be read, so it is not written either");
      return result;
    }
    if (image.lineEndsAmiss) {
      result.refusal = WithFile(
          name, "its lines do not all end in CR LF, so a run does not read its fields as they "
                "stand; repair its line ends first");
      return result;
    }
    std::map<std::size_t, std::string> forms;
    // The highest place being written; EndsTheData needs it to tell whether a field will be the
    // last in the new file.
    const std::size_t lastField = values.rbegin()->first;
    for (const auto& [field, value] : values) {
      const FieldForm form = file == BoardFile::kColors
                                 ? NumberFieldForm(value)
                                 : TextFieldForm(value, image.EndsTheData(field, lastField));
      if (!form.refusal.empty()) {
        result.refusal = WithFile(name, "field " + std::to_string(field + 1) + ": " + form.refusal);
        return result;
      }
      forms[field] = form.bytes;
    }
    FileWrite write{file, std::string(BoardFileName(file)), name, image.Edited(forms), {}};
    // What a run must read back: the new values, and every other field as it was.
    for (std::size_t field = 0; field < fields.size(); ++field) {
      if (fields[field].file != file) continue;
      // Expected values are stored by place in the file, not by index in BoardFields, and the list
      // grows as needed: a value for place 4 makes it five long.
      const std::size_t place = fields[field].index;
      if (values.count(place) != 0) {
        write.expected.resize(std::max(write.expected.size(), place + 1));
        write.expected[place] = values[place];
      } else if (place < image.fields.size() && fileValues[field]) {
        write.expected.resize(std::max(write.expected.size(), place + 1));
        write.expected[place] = *fileValues[field];
      }
    }
    writes.push_back(std::move(write));
  }
  // Nothing to write is a success with an empty refusal, and the draft is not read again.
  if (writes.empty()) return result;
  result = WriteBoardFiles(files, writes);
  // After a refusal the typed values stay, so the sysop can correct them and save again.
  if (result.refusal.empty()) *this = Read(files, *host);
  return result;
}

std::string BoardDraft::MakeRepair(FileChannels& files, std::size_t index) {
  // A copy, because the Read at the end replaces the list of repairs. The index must be one of
  // Repairs().
  const BoardRepair repair = repairs[index];
  const std::string& name = images[FileIndex(repair.file)].entryName;
  std::string refusal;
  switch (repair.kind) {
    case BoardRepair::Kind::kLineEnds: {
      const BoardFileImage& image = images[FileIndex(repair.file)];
      // The new bytes come from the image as last read, not from the typed values, and no expected
      // field values are passed along, unlike in Save.
      refusal = WriteBoardFiles(files, {{repair.file, std::string(BoardFileName(repair.file)), name,
                                         WithDosLineEnds(image.bytes), {}}})
                    .refusal;
      break;
    }
    case BoardRepair::Kind::kTrailingBlanks: {
      const BoardFileImage& image = images[FileIndex(repair.file)];
      refusal = WriteBoardFiles(files, {{repair.file, std::string(BoardFileName(repair.file)), name,
                                         WithoutBlanksAfter(image.bytes, image.LastFieldEnd()),
                                         {}}})
                    .refusal;
      break;
    }
    case BoardRepair::Kind::kMissingFile: {
      // The edits are set aside so that Save makes the missing file from its defaults and writes
      // no unsaved change into another file. If none of the four files exists, Save still makes
      // them all.
      const std::vector<std::optional<std::string>> kept = typed;
      typed.assign(typed.size(), std::nullopt);
      makeWhole[FileIndex(repair.file)] = true;
      refusal = Save(files).refusal;
      // After a refusal the flag would otherwise linger and make the next ordinary save create
      // this file too.
      makeWhole[FileIndex(repair.file)] = false;
      if (!refusal.empty()) typed = kept;
      break;
    }
    case BoardRepair::Kind::kSecondSpelling:
      for (const std::string& entry : repair.entries) {
        std::error_code error;
        // remove also returns false for an entry that is already gone; only a set error counts as
        // failure. The loop stops at the first failure, and entries removed before it stay
        // removed.
        if (!std::filesystem::remove(entry, error) && error) {
          refusal = entry + ": cannot be removed: " + error.message();
          break;
        }
      }
      break;
    case BoardRepair::Kind::kGoScript: {
      const std::string go = repair.entries.front();
      refusal = WriteBoardFiles(files, {{repair.file, go, go, DefaultGoScript(), {}}}).refusal;
      if (refusal.empty()) {
        using std::filesystem::perms;
        std::error_code error;
        const perms readable = std::filesystem::status(go, error).permissions();
        perms executable = perms::none;
        // Execute is added just for those who may read the file, as a shell must read a script to
        // run it: mode 0644 becomes 0755, and 0640 becomes 0750.
        if ((readable & perms::owner_read) != perms::none) executable |= perms::owner_exec;
        if ((readable & perms::group_read) != perms::none) executable |= perms::group_exec;
        if ((readable & perms::others_read) != perms::none) executable |= perms::others_exec;
        std::filesystem::permissions(go, executable, std::filesystem::perm_options::add, error);
        // The script stays on the disk in this case; the refusal tells only of the missing execute
        // right.
        if (error) refusal = go + ": written, but cannot be made executable: " + error.message();
      }
      break;
    }
  }
  // A missing file that could not be made skips the reading, which would wipe the edits just
  // restored. The other repairs read again even after a failure, since part of the work may
  // already be on the disk.
  if (repair.kind != BoardRepair::Kind::kMissingFile || refusal.empty()) *this = Read(files, *host);
  return refusal;
}

}  // namespace kelvane
