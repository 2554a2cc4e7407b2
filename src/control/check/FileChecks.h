#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "control/ProgramState.h"
#include "control/check/BoardCheckHost.h"
#include "control/check/BoardFileReading.h"
#include "control/check/BoardProblems.h"
#include "control/check/ValueChecks.h"
#include "datafiles/DirectoryLookup.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// What the checkers of the board's files share: the board as the run read it
// so far, and the report they add to.
struct BoardCheckContext {
  // A check of the board in the current directory with nothing read yet.
  BoardCheckContext(FileChannels& boardFiles, const BoardCheckHost& checkHost);

  FileChannels& files;
  const BoardCheckHost& host;
  ProgramState state;
  BoardFileReading utilityList;
  BoardFileReading settings;
  BoardFileReading colors;
  BoardFileReading title;
  // What a run does with each file, file by file.
  std::string text;
  std::vector<BoardProblem> problems;
};

// Every checker in its turn, the problems put in the order a run meets them.
void RunBoardCheck(BoardCheckContext& check);

// Who else may have written the board's files (datafiles/BoardFileTrust.h):
// a warning of each file another user can change, and, where the check runs as
// root, the stop of a run as root on a board whose commands come from files
// or a directory that are not root's alone.
void CheckWriters(BoardCheckContext& check);

// One checker per file, in the order a run reads them, then the commands.
void CheckUtilityList(BoardCheckContext& check);
void CheckSettings(BoardCheckContext& check);
void CheckColorFile(BoardCheckContext& check);
// The texts of the colour file's first count fields, each as the run's number
// reads delimit it, blanks and line end included; fewer where the file no
// longer reads that far (it changed since the run's reading).
std::vector<std::string> ColorFieldTexts(FileChannels& files, std::size_t count);
void CheckTitle(BoardCheckContext& check);
void CheckCommands(BoardCheckContext& check);

// What every checker does with its file.

// Reads a board file as a run does, unless a run would get no further than
// opening it (a FIFO or a device): that is noted as its problem instead.
void ReadAsARun(BoardCheckContext& check, BoardFileReading& file, RunStage stage,
                const BoardFileReading::Reading& reading);

// A problem of a file at a line (0: the whole file).
void AddProblem(BoardCheckContext& check, const BoardFileReading& file, int line, std::string what,
                Effect effect, RunStage stage, std::string stop = {}, int exitStatus = 0);
void AddProblem(BoardCheckContext& check, const BoardFileReading& file, int line,
                ValueProblem problem);
// A warning of a file, told with the problems the run meets as it reads it.
void AddWarning(BoardCheckContext& check, const BoardFileReading& file, int line, std::string what);

// The stop of a reading that failed, with what it means for this file;
// shortRead says what an end of the file too early means.
void AddReadFailure(BoardCheckContext& check, const BoardFileReading& file, RunStage stage,
                    const std::string& shortRead);

// Line ends a run does not take as the sysop meant them: the line of the first
// and what the check says of them.
std::vector<std::pair<int, ValueProblem>> LineEndProblems(const BoardFileReading& file);
void CheckLineEnds(BoardCheckContext& check, const BoardFileReading& file);

// The entries of the board directory that answer to a board file's name, in
// byte order, when more than one does; the one a run reads is read.entryName.
struct SameNames {
  LocatedFile read;
  std::vector<std::string> entries;
};
std::optional<SameNames> SameNamesOf(const BoardFileReading& file);

// Two entries whose names differ only in letter case are one name to a run,
// which takes one of them and never the other. savedAs: the name a save
// writes under, for the colour file.
void CheckSameNames(BoardCheckContext& check, const BoardFileReading& file,
                    const std::string& savedAs = {});

// Text fields that ended at a comma outside quotes: the rest of the line was
// read as the next field. labels: what each field is, in the file's order.
void CheckCommaCuts(BoardCheckContext& check, const BoardFileReading& file,
                    const std::vector<std::string>& labels);

// Text from outside the board (the environment) in the report: as it is, or
// in double quotes (quoted), where every byte stands for itself; else in the
// form that cannot act on the terminal.
std::string FromOutside(const BoardCheckHost& host, const std::string& text, bool quoted);

}  // namespace kelvane
