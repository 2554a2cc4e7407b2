#include "control/setup/BoardFileWriter.h"

#include "common/KelvaneError.h"
#include "common/SignalNotes.h"
#include "control/check/BoardProblems.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// The channels of a save: one output channel per file, and the one each is
// read back on. The run's own channels, 1 and 2, stay free.
constexpr int kFirstWriteChannel = 11;
constexpr int kReadBackChannel = 20;

int WriteChannel(std::size_t index) { return kFirstWriteChannel + static_cast<int>(index); }

// The first field that reads back otherwise than meant, from 1; 0 for none.
std::size_t FieldReadOtherwise(FileChannels& files, const FileWrite& write) {
  for (std::size_t index = 0; index < write.expected.size(); ++index) {
    // The utility list is read as a run reads it: an end test before each field.
    if (write.file == BoardFile::kUtilityList && files.AtEndOfFile(kReadBackChannel) != 0) {
      return index + 1;
    }
    files.SelectInput(kReadBackChannel);
    bool same = false;
    if (write.file == BoardFile::kColors) {
      float value = 0.0f;
      files.ReadNumberField(value);
      same = ParseNumber(write.expected[index]).value == value;
    } else {
      std::string value;
      files.ReadTextField(value);
      same = value == write.expected[index];
    }
    files.EndInput();
    if (!same) return index + 1;
  }
  return 0;
}

}  // namespace

SaveResult WriteBoardFiles(FileChannels& files, const std::vector<FileWrite>& writes) {
  SaveResult result;
  std::size_t current = 0;
  try {
    // A termination between two steps ends the save there (TerminationRequested):
    // the caller's release of the channels removes every new file not yet in
    // place, so each file is whole, old or new.
    for (current = 0; current < writes.size(); ++current) {
      ThrowIfTerminationPending();
      files.OpenFile("O", WriteChannel(current), writes[current].name);
      files.SelectOutput(WriteChannel(current));
      files.WriteBytes(writes[current].bytes);
    }
    for (current = 0; current < writes.size(); ++current) {
      const FileWrite& write = writes[current];
      ThrowIfTerminationPending();
      files.OpenWrittenForInput(WriteChannel(current), kReadBackChannel);
      std::string why;
      std::size_t field = 0;
      if (WholeFileOn(files, kReadBackChannel) != write.bytes) {
        why = "what was written reads back otherwise";
      } else if (field = FieldReadOtherwise(files, write); field != 0) {
        why = "field " + std::to_string(field) + " reads back otherwise than it was meant";
      }
      files.CloseChannels({kReadBackChannel});
      if (!why.empty()) {
        files.ReleaseChannels();
        result.refusal = write.shown + ": " + why;
        return result;
      }
    }
    for (current = 0; current < writes.size(); ++current) {
      ThrowIfTerminationPending();
      files.CloseChannels({WriteChannel(current)});
      result.written.push_back(writes[current].shown);
    }
  } catch (const KelvaneError& error) {
    files.ReleaseChannels();
    result.refusal = writes[current].shown + ": " + ErrorStop(error.Key());
    if (!result.written.empty()) {
      std::string done;
      for (const std::string& name : result.written) done += (done.empty() ? "" : ", ") + name;
      result.refusal += "; " + done + " had been written, the others are as they were";
    }
  }
  return result;
}

std::string WholeFileOn(const FileChannels& files, int channelNumber) {
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  std::string bytes;
  for (std::string block; (block = files.FileBytes(channelNumber, bytes.size(), kBlock)),
                          !block.empty();) {
    bytes += block;
  }
  return bytes;
}

}  // namespace kelvane
