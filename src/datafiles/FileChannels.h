#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafiles/NameResolution.h"

namespace kelvane {

struct FileChannel;
struct FileIdentity;

// The sequential-file layer: files opened under channel numbers 1 to 255, each
// with its own 512-byte buffer on a POSIX file descriptor. Every failure raises
// KelvaneError with the error number of the file layer; nothing is returned.
// An error of an operation on a file names that file (KelvaneError::About):
// the name the program gave, in the current directory.
class FileChannels {
 public:
  FileChannels();
  ~FileChannels();
  FileChannels(const FileChannels&) = delete;
  FileChannels& operator=(const FileChannels&) = delete;

  // recordLength -1 is the default (a 512-byte buffer).
  void OpenFile(std::string_view mode, int channelNumber, std::string_view name,
                int recordLength = -1);
  // -1 when the channel is at the end of its data, 0 otherwise.
  int AtEndOfFile(int channelNumber);

  // A read statement: SelectInput, one read, EndInput.
  void SelectInput(int channelNumber);
  void ReadTextField(std::string& target);
  void ReadNumberField(float& target);
  // The text of a number field as ReadNumberField delimits it, unread.
  void ReadNumberFieldText(std::string& target);
  void EndInput();

  // A write statement: SelectOutput, then WriteNumberLine, which ends it.
  void SelectOutput(int channelNumber);
  void WriteNumberLine(float value);
  // Writes bytes as they are, to make a text file (the setup's board files),
  // and ends the write statement.
  void WriteBytes(std::string_view bytes);
  // Opens the file an output channel has written so far, before it is put in
  // its place, for reading under another channel: what was written is read
  // back through the same field reader before it replaces the old file. The
  // output channel's buffer is written out first.
  void OpenWrittenForInput(int outputChannel, int inputChannel);

  // An empty list closes every open channel.
  void CloseChannels(std::initializer_list<int> channelNumbers = {});
  // Closes every channel, then has the system write its buffers to disk.
  void ResetFiles();
  // The close-down's close: every channel is released and nothing is written.
  // An output channel still open then was not closed by the program itself: a
  // termination or an error broke off what it was writing, so its new file is
  // removed and the old file stays as it was. Input channels are simply closed.
  void ReleaseChannels();
  // Deletes the files that match a name; wildcards * and ? in the last component.
  void DeleteFiles(std::string_view name);

  // For the check of a board, which reads each file as a run does and then
  // says on which line each field stood. How many bytes of its file an input
  // channel has handed out; nullopt when no channel is open for input there.
  std::optional<std::uint64_t> TakenBytes(int channelNumber) const;
  // Bytes of the file an input channel holds from offset on, at most limit of
  // them, read beside the channel without moving it; fewer at the file's end,
  // none for a file that cannot be read that way (a pipe, a device).
  std::string FileBytes(int channelNumber, std::uint64_t offset, std::size_t limit) const;

 private:
  // OpenFile and DeleteFiles, whose errors leave with the file's name.
  void OpenNamedFile(std::string_view mode, int channelNumber, std::string_view name,
                     int recordLength);
  void DeleteNamedFiles(std::string_view name);
  // The resolution of a name to open for input: from the names resolved
  // before, or resolved now into scratch.
  const ResolvedName& InputResolution(std::string_view name, ResolvedName& scratch);
  void OpenForInput(FileChannel& channel, const ResolvedName& name);
  void OpenForOutput(FileChannel& channel, const ResolvedName& name);
  bool HoldsFile(const FileIdentity& identity) const;
  // Whether an output channel will put its new file in place under this name
  // (letter case aside) in this directory. Its old file may have vanished since
  // it was opened, so its identity no longer says so.
  bool WritesTo(const std::string& directory, const std::string& entryName) const;
  // Writes out, closes and releases one channel; the channel is released even
  // when that fails, and then the error follows.
  void CloseChannel(int channelNumber);
  // Keeps a closed input channel for the next open.
  void KeepAsSpare(std::unique_ptr<FileChannel> channel);
  // The open channel under a number for a statement or an end test: 52 when
  // there is none.
  FileChannel& OpenChannel(int channelNumber);

  // Index 0 is never used: channel numbers are 1 to 255.
  std::array<std::unique_ptr<FileChannel>, 256> channels;
  // The channel of the statement in progress; null between statements.
  FileChannel* current = nullptr;
  // Names opened for input whose resolution waits for the current directory:
  // it then follows from the name alone, so the board's fixed names, opened
  // again at every prompt, are resolved once. The entry each one means is
  // still looked up at every open. A few, for the board's four files.
  std::vector<std::pair<std::string, ResolvedName>> resolvedInputNames;
  // An input channel closed, made new again for the next open with a buffer
  // of the usual size: the title is read through a channel of its own at
  // every prompt.
  std::unique_ptr<FileChannel> spareChannel;
};

}  // namespace kelvane
