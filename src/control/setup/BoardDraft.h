#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/check/BoardCheckHost.h"
#include "control/check/ValueChecks.h"
#include "control/setup/BoardFields.h"
#include "control/setup/BoardFileImage.h"
#include "control/setup/BoardFileWriter.h"
#include "control/setup/BoardRepairs.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// The board of the current directory as the sysop edits it in the setup: the
// value of every field of BoardFields() as a run reads it, the sysop's changes,
// and what the board check says of each value. Nothing reaches the disk until
// Save. Values are bytes in code page 437, as the files hold them; a colour is
// its number text.
class BoardDraft {
 public:
  // Reads the four files of the board in the current directory through the
  // file layer, each as a run reads it (the check's readings). A missing file
  // gives its fields the built-in defaults (the sample board's); a field that
  // a found file does not reach (the file ends, or its reading stops, before
  // it) is empty. A file that is no regular file is not read whole, and not
  // written. No channel may be open on files; none is left open. The host is
  // kept for the checks of values and must outlive the draft.
  static BoardDraft Read(FileChannels& files, const BoardCheckHost& host);

  // None of the four files is there: a save makes all four, in DOS form (CR LF
  // line ends), from the defaults and what the sysop set.
  bool IsNewBoard() const;
  // Whether a board file was found, and under which spelling: the entry a run
  // reads, or, for a missing file, the name it would be made under.
  bool Found(BoardFile file) const;
  const std::string& EntryName(BoardFile file) const;

  // A field's value: as typed, once set; else as the file gives it; else the
  // default. field: an index of BoardFields().
  const std::string& Value(std::size_t field) const;
  // Whether a save would write the field: set to a value other than the one
  // its file gives (for a missing file: other than nothing at all).
  bool Changed(std::size_t field) const;
  bool AnyChanged() const;

  // Why a value cannot be written so that a run reads back exactly what was
  // typed, as a sentence ("a field cannot hold the end mark 0x1A"); nullopt
  // when it can. For a colour, also a text that is not wholly a number.
  std::optional<std::string> RefusalOf(std::size_t field, std::string_view value) const;
  // Sets a field to a value as typed; refused (and the draft unchanged) for
  // the reason RefusalOf gives.
  std::optional<std::string> Set(std::size_t field, std::string_view value);
  // Puts a field back to the value its file gives (the default for a missing file).
  void Reset(std::size_t field);

  // What the board check says of a value in this field, from the check's own
  // rules (ValueChecks.h), the draft's other values as they stand (the editor
  // command runs at the start after NO); for a value RefusalOf refuses, what a
  // run would make of it all the same. Problems(field) is
  // ProblemsOf(field, Value(field)).
  std::vector<ValueProblem> ProblemsOf(std::size_t field, std::string_view value) const;
  std::vector<ValueProblem> Problems(std::size_t field) const;
  // Whether any changed field has a problem that stops a run (Effect other
  // than kGoesOn): a save is refused while one does.
  bool ChangeStopsARun() const;
  // The first such problem, as a save refuses with it ("color.text: the text
  // colour is outside ..."); nullopt when there is none.
  std::optional<std::string> StopOfChanges() const;

  // Writes every file that holds a changed field, and every missing file of a
  // new board; a missing file is made whole (its other fields the defaults),
  // and a file whose lines do not all end in CR LF is refused until its line
  // ends are repaired. Each new file keeps the old one's bytes outside the changed
  // fields (its line ends, its end mark, the fields past the last one a run
  // reads), is read back through the file layer and compared with the values
  // meant before anything is put in place, then replaces the old file as a
  // colour save does (a new file beside it, fsync, rename, directory fsync;
  // owner, mode, access list and attributes and the name's spelling kept).
  // All or none: every file is written and read back before the first is put
  // in place. Refused while ChangeStopsARun(). No channel may be open on
  // files. After a save the draft is read again from the disk.
  SaveResult Save(FileChannels& files);

  // What the board check finds that has a sure repair (BoardRepairs.h), as the
  // board stood when read.
  const std::vector<BoardRepair>& Repairs() const { return repairs; }
  // Makes one of Repairs() at once, on its own: each file it writes goes
  // through the same replacement as a save (written beside the old one, read
  // back and compared, put in place). Empty on success, else why it was not
  // made, one sentence. The draft is then read again from the disk, so what
  // was set and not saved is gone: repairs come before edits.
  std::string MakeRepair(FileChannels& files, std::size_t repair);

 private:
  BoardDraft(const BoardCheckHost& checkHost) : host(&checkHost) {}

  const BoardCheckHost* host;
  std::array<BoardFileImage, kBoardFileCount> images;
  std::vector<std::optional<std::string>> fileValues;
  std::vector<std::optional<std::string>> typed;
  std::vector<BoardRepair> repairs;
  // Missing files to be made whole at the next save, by BoardFile.
  std::array<bool, kBoardFileCount> makeWhole{};
};

}  // namespace kelvane
