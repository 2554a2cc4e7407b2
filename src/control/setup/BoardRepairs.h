#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "control/setup/BoardFields.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// A repair of a board brought over from DOS that is sure to give what the
// sysop meant, found when the board is read (BoardDraft::Repairs) and made
// only when the sysop says so.
struct BoardRepair {
  enum class Kind {
    kLineEnds,        // lines ending in LF alone, or in CR CR LF, rewritten to end in CR LF
    kSecondSpelling,  // other entries whose names differ only in letter case, removed
    kMissingFile,     // a missing board file made from the built-in defaults
    kGoScript,        // no go on the commands' PATH: a go script written in the board
    kTrailingBlanks,  // blanks after the utility list's last line end, which a run
                      // takes for one more utility that is not there: removed
  };
  Kind kind;
  // The file it repairs; for kGoScript, none (kUtilityList, unused).
  BoardFile file = BoardFile::kUtilityList;
  // What is wrong, as the board check says it, one sentence.
  std::string problem;
  // What the repair does, one sentence, shown before it is made.
  std::string action;
  // kSecondSpelling: the entries removed. kLineEnds, kMissingFile, kGoScript,
  // kTrailingBlanks:
  // the entry written.
  std::vector<std::string> entries;
};

// The file's bytes without the blanks between its last field's end (from)
// and the end of its data (the end mark, or the file's end).
std::string WithoutBlanksAfter(const std::string& bytes, std::size_t from);

// The file's bytes with every line ending in CR LF: a LF alone becomes CR LF,
// CR CR LF becomes CR LF; the end mark and what follows it stay as they are.
std::string WithDosLineEnds(const std::string& bytes);

}  // namespace kelvane
