#pragma once

#include <string>
#include <vector>

#include "control/setup/BoardFields.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// What a save did.
struct SaveResult {
  // The files put in place, by the names they have on disk; empty when nothing
  // was changed or nothing could be written.
  std::vector<std::string> written;
  // Why the save was not made (a value whose file form would not read back, a
  // file whose new form read back otherwise, a file layer error with the file
  // it met): one sentence without the program's name. Empty on success. With
  // written empty nothing was written; else a file layer error met a file
  // after those in written had been put in place (each file is whole, new or old).
  std::string refusal;
};

// One board file to be written whole.
struct FileWrite {
  BoardFile file;
  // The name it is opened under: a run's name for it, which reaches the entry
  // a run reads, whatever its spelling, or makes the file under this name.
  std::string name;
  // The entry's own spelling, for what is said of it.
  std::string shown;
  std::string bytes;
  // The fields a run must read back from it, from the first on, as texts (a
  // colour as its number text); empty when only the bytes are compared.
  std::vector<std::string> expected;
};

// Writes each file as a new file beside the old one through an output channel
// of the file layer, reads each back through the file layer (its bytes, and
// its fields as a run reads them) and compares, and only when every one reads
// back as meant puts them in place one after the other, as the colour save
// does. On any failure before the first is in place every new file is removed
// and the old ones stay as they were. A termination noted on the way ends the
// save between two steps with TerminationRequested, the new files not yet in
// place still on their channels, for the caller's close-down to remove. The
// current directory is the board's; no channel may be open.
SaveResult WriteBoardFiles(FileChannels& files, const std::vector<FileWrite>& writes);

// The whole of the file open for input on a channel, as the file layer hands
// it out.
std::string WholeFileOn(const FileChannels& files, int channelNumber);

}  // namespace kelvane
