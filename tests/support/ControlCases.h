#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::testing {

// Tables of cases that the control program meets alike in the test's own
// process and as the real binary on redirected input and output, for the
// default board of BoardFixture. Both tiers run every case.

// A missing file stops the program with error 53 where it is opened, a file
// with too few fields with error 62 at the read that finds nothing; the exit
// status is the error number and the location names the failing step.
struct FileStopCase {
  std::string name;
  std::string file;
  std::optional<std::string> contents;  // nullopt: the file is missing
  std::string before;                   // what is written before the report
  std::string message;
  std::string location;
  int exitStatus;
};
const std::vector<FileStopCase>& FileStopCases();

// The utility list as start-up reads it: at most ten entries, up to the end
// of the list.
struct UtilityListCase {
  std::string name;
  std::string extfiles;
  std::vector<std::string> entries;
};
const std::vector<UtilityListCase>& UtilityListCases();

// Edits in the colour editor and a save: what the colour file holds after.
struct ColorSaveCase {
  std::string name;
  std::string before;
  std::vector<std::pair<std::string, std::string>> edits;  // letter, number
  std::string saveLetter;
  std::string after;

  // From "c" at the prompt to "q" at the prompt after the save.
  std::string Typed() const;
  // What standard output shows for it, from the banner on.
  std::string Shown() const;
};
const std::vector<ColorSaveCase>& ColorSaveCases();

// A border or background of 16 to 31 passes the swatches, but the main screen
// would refuse it, and so would it a colour that reads back out of range from
// what a save writes: the save refuses it first and the colour file stays as it
// was. A foreground out of range (or any colour below 0) already stops the
// next drawing.
struct ColorRefusalCase {
  std::string name;
  std::string typed;
  std::string afterPrompt;  // what follows the prompt's line, before the report
  std::string message;
  std::string location;
  int exitStatus;
};
const std::vector<ColorRefusalCase>& ColorRefusalCases();

}  // namespace kelvane::testing
