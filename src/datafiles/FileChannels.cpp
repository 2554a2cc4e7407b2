#include "datafiles/FileChannels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "common/Ascii.h"
#include "common/KelvaneError.h"
#include "common/SignalNotes.h"
#include "datafiles/DirectoryLookup.h"
#include "datafiles/FieldReader.h"
#include "datafiles/FileChannel.h"
#include "datafiles/FileErrors.h"
#include "datafiles/NameResolution.h"
#include "datafiles/NumberFields.h"
#include "datafiles/ReplacementFile.h"
#include "datafiles/TrustedLinks.h"

namespace kelvane {

namespace {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 255;
constexpr int kDefaultRecordLength = -1;
constexpr int kMaxRecordLength = 32767;
constexpr std::size_t kMostResolvedInputNames = 4;

// The device names of the PC system ("KYBD:", "LPT1:", ...); there are no
// devices here, so opening one fails.
bool IsDeviceName(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  std::string device;
  for (const char c : name.substr(0, 4)) device += UpperCaseLetter(c);
  for (const std::string_view known :
       {"KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"}) {
    if (device == known) return true;
  }
  return false;
}

bool ValidChannelNumber(int channelNumber) {
  return channelNumber >= kFirstChannel && channelNumber <= kLastChannel;
}

// An open that blocks (a FIFO without a writer) is interrupted by a
// termination and gives way to it.
int OpenRetrying(const char* path, int flags) {
  for (;;) {
    const int handle = open(path, flags);
    if (handle >= 0 || errno != EINTR) return handle;
    ThrowIfTerminationPending();
  }
}

// The board file that a failing operation names: the name the program gave,
// in the current directory, which is the board's.
std::string BoardFilePath(std::string_view name) {
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return std::string(name);
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return std::string(name);
  return JoinEntry(here, name);
}

// Runs an operation on a file; an error it raises names the file.
template <typename Operation>
decltype(auto) OnFile(std::string_view name, Operation&& operation) {
  return WithErrorSubject(
      KelvaneError::Subject::Kind::kBoardFile, [name] { return BoardFilePath(name); },
      std::forward<Operation>(operation));
}

std::string DirectoryOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A board file that is a FIFO or a device is read only where no other user
// can have put it there, as the log's rule has it (TrustedLinks.h): in a
// directory that others may write, another user's FIFO would hold the run up
// and their device be read in place of the board's file. Anything else is
// error 75, before a byte is read. Where it is read, it is read as any file:
// a block at a time, each read waiting for what its writer sends.
void RefuseUntrustedSpecialFile(FileChannel& channel) {
  struct stat status;
  if (fstat(channel.handle, &status) != 0) RaiseFileError(errno, FileOperation::kOpenInput);
  if (S_ISREG(status.st_mode)) return;
  if (!PutThereByTrustedUser(status.st_uid, DirectoryOfPath(channel.fullPath))) {
    RaiseError(errors::kPathFileAccessError);
  }
  const int flags = fcntl(channel.handle, F_GETFL);
  if (flags < 0 || fcntl(channel.handle, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    RaiseFileError(errno, FileOperation::kOpenInput);
  }
}

// RaiseForName on a copy: the resolution may be one that later opens share.
[[noreturn]] void RaiseForResolved(const ResolvedName& name, MessageKey key) {
  ResolvedName taken = name;
  RaiseForName(taken, key);
}

void RaiseForLocation(const LocatedFile& located) {
  switch (located.status) {
    case LocatedFile::Status::kNoDirectory:
      RaiseError(errors::kPathNotFound);
    case LocatedFile::Status::kDirectory:
      RaiseError(errors::kPathFileAccessError);
    case LocatedFile::Status::kMissing:
    case LocatedFile::Status::kFound:
      return;
  }
}

// An output channel notes its file's identity when it opens; an input
// channel's file is asked of its descriptor, only when another open needs it.
FileIdentity IdentityOf(const FileChannel& channel) {
  struct stat status;
  if (channel.mode == ChannelMode::kOutput || fstat(channel.handle, &status) != 0) {
    return channel.identity;
  }
  return {status.st_dev, status.st_ino, {}};
}

}  // namespace

FileChannels::FileChannels() { resolvedInputNames.reserve(kMostResolvedInputNames); }

// Whatever is still open when the layer goes away was broken off, as at the
// close-down.
FileChannels::~FileChannels() { ReleaseChannels(); }

void FileChannels::OpenFile(std::string_view mode, int channelNumber, std::string_view name,
                            int recordLength) {
  OnFile(name, [&] { OpenNamedFile(mode, channelNumber, name, recordLength); });
}

void FileChannels::OpenNamedFile(std::string_view mode, int channelNumber, std::string_view name,
                                 int recordLength) {
  if (mode.empty()) RaiseError(errors::kBadFileMode);
  const char letter = UpperCaseLetter(mode.front());
  if (letter != 'I' && letter != 'O' && letter != 'A' && letter != 'R' && letter != 'B') {
    RaiseError(errors::kBadFileMode);
  }

  if (name.empty()) RaiseError(errors::kBadFileNameOrNumber);
  const bool device = IsDeviceName(name);
  ResolvedName scratch;
  const ResolvedName* resolved = &scratch;
  // The checks up to the open go through RaiseForName: an input name may
  // leave its current directory for later, and a missing one is still the
  // first thing reported.
  if (!device) {
    if (letter == 'I') {
      resolved = &InputResolution(name, scratch);
    } else {
      scratch = ResolveName(name);
    }
    if (resolved->lastHasWildcard) RaiseForResolved(*resolved, errors::kBadFileName);
  }

  if (!ValidChannelNumber(channelNumber)) {
    RaiseForResolved(*resolved, errors::kBadFileNameOrNumber);
  }
  if (channels[static_cast<std::size_t>(channelNumber)]) {
    RaiseForResolved(*resolved, errors::kFileAlreadyOpen);
  }

  std::size_t bufferSize = kDefaultBufferSize;
  if (recordLength != kDefaultRecordLength) {
    if (recordLength < 1 || recordLength > kMaxRecordLength) {
      RaiseForResolved(*resolved, errors::kIllegalFunctionCall);
    }
    bufferSize = static_cast<std::size_t>(recordLength);
  }
  if (device) RaiseError(errors::kDeviceUnavailable);
  // Append, random-access and binary files have no operations in this layer.
  if (letter != 'I' && letter != 'O') RaiseError(errors::kBadFileMode);

  std::unique_ptr<FileChannel> channel;
  try {
    if (spareChannel && bufferSize == kDefaultBufferSize) {
      channel = std::move(spareChannel);
    } else {
      channel = std::make_unique<FileChannel>();
      channel->buffer.resize(bufferSize);
    }
  } catch (const std::bad_alloc&) {
    RaiseForResolved(*resolved, errors::kOutOfMemory);
  }
  channel->channelNumber = static_cast<std::uint8_t>(channelNumber);
  channel->name = name;
  if (letter == 'I') {
    OpenForInput(*channel, *resolved);
  } else {
    OpenForOutput(*channel, *resolved);
  }
  channels[static_cast<std::size_t>(channelNumber)] = std::move(channel);
}

const ResolvedName& FileChannels::InputResolution(std::string_view name, ResolvedName& scratch) {
  for (const auto& [resolvedName, resolution] : resolvedInputNames) {
    if (resolvedName == name) return resolution;
  }
  scratch = ResolveNameForOpen(name);
  if (!scratch.currentDirectoryPending || resolvedInputNames.size() == kMostResolvedInputNames) {
    return scratch;
  }
  return resolvedInputNames.emplace_back(std::string(name), std::move(scratch)).second;
}

void FileChannels::OpenForInput(FileChannel& channel, const ResolvedName& name) {
  channel.mode = ChannelMode::kInput;
  // Links are followed only by the lookup, which decides which may be. The
  // open never waits: a FIFO without a writer would hold it until one came,
  // and nothing (no key, no break) ends an open.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
  // The name is opened in upper case first, the spelling the lookup takes
  // before any other: where that succeeds the lookup would reach the same
  // entry, so the directory walk (the current directory and a stat per
  // component) is only needed when it fails. Any failure takes the walk, which
  // reports it as it always has.
  if (!name.upperCasePath.empty()) {
    channel.handle = OpenRetrying(name.upperCasePath.c_str(), kFlags);
    if (channel.handle >= 0) {
      channel.fullPath = name.upperCasePath;
    } else if (errno == ENOENT) {
      // No entry in upper case: one read of the current directory names the
      // entry the walk would reach, which opens as it is unless it is a link;
      // a link, or anything else that fails, is left to the walk.
      if (std::optional<std::string> entry = FindEntryInCurrentDirectory(name.components.back())) {
        channel.handle = OpenRetrying(entry->c_str(), kFlags);
        if (channel.handle >= 0) channel.fullPath = std::move(*entry);
      }
    }
  }
  if (channel.handle < 0) {
    ResolvedName withDirectory = name;
    TakeCurrentDirectory(withDirectory);
    const LocatedFile located = LocateFile(withDirectory);
    RaiseForLocation(located);
    if (located.status == LocatedFile::Status::kMissing) RaiseError(errors::kFileNotFound);
    channel.fullPath = FollowLinks(located.directory, located.entryName);
    channel.handle = OpenRetrying(channel.fullPath.c_str(), kFlags);
    if (channel.handle < 0) RaiseFileError(errno, FileOperation::kOpenInput);
  }
  RefuseUntrustedSpecialFile(channel);
  // The first block is read at once, as the first field would read it: a
  // directory refuses the read, and that is its refusal here (error 75)
  // without a stat of its own. Any other failure is left to that first read,
  // which reports it. The file's identity is taken only when another open
  // needs it (HoldsFile).
  if (ReadBlock(channel) == EISDIR) RaiseError(errors::kPathFileAccessError);
}

void FileChannels::OpenForOutput(FileChannel& channel, const ResolvedName& name) {
  channel.mode = ChannelMode::kOutput;
  const LocatedFile located = LocateFile(name);
  RaiseForLocation(located);

  std::string directory = located.directory;
  std::string entryName = located.entryName;
  struct stat replaced;
  bool replacing = false;
  if (located.status == LocatedFile::Status::kFound) {
    const std::string realPath = FollowLinks(located.directory, located.entryName);
    if (lstat(realPath.c_str(), &replaced) == 0) {
      replacing = true;
      if (!S_ISREG(replaced.st_mode)) RaiseError(errors::kPathFileAccessError);
      // Through a symbolic link the file it leads to is replaced, in its own
      // directory, and the link stays.
      const std::size_t slash = realPath.rfind('/');
      directory = slash == 0 ? "/" : realPath.substr(0, slash);
      entryName = realPath.substr(slash + 1);
    } else if (errno != ENOENT) {
      RaiseFileError(errno, FileOperation::kOpenOutput);
    }
    // A link that leads nowhere is itself replaced by the new file.
  }

  if (replacing) {
    channel.identity = {replaced.st_dev, replaced.st_ino, {}};
  } else {
    struct stat holder;
    if (stat(directory.c_str(), &holder) != 0) RaiseFileError(errno, FileOperation::kOpenOutput);
    channel.identity = {holder.st_dev, holder.st_ino, name.components.back().caseFree};
  }
  if (HoldsFile(channel.identity) || WritesTo(directory, entryName)) {
    RaiseError(errors::kFileAlreadyOpen);
  }

  if (replacing) {
    // The old file is not written, but an output open must still be refused
    // where writing it would be: a read-only file, a program that is running,
    // a file that another program holds locked.
    const int probe = OpenRetrying(JoinEntry(directory, entryName).c_str(),
                                   O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (probe < 0) RaiseFileError(errno, FileOperation::kOpenOutput);
    close(probe);
  }
  channel.handle = CreateReplacementFile(directory, entryName, replacing ? &replaced : nullptr,
                                         channel.replacementPath);
  channel.fullPath = JoinEntry(directory, entryName);
  channel.emptyPending = true;
}

bool FileChannels::HoldsFile(const FileIdentity& identity) const {
  for (const std::unique_ptr<FileChannel>& open : channels) {
    if (open && IdentityOf(*open) == identity) return true;
  }
  return false;
}

bool FileChannels::WritesTo(const std::string& directory, const std::string& entryName) const {
  const std::string target = UpperCaseSpelling(JoinEntry(directory, entryName));
  for (const std::unique_ptr<FileChannel>& open : channels) {
    if (open && open->mode == ChannelMode::kOutput && UpperCaseSpelling(open->fullPath) == target) {
      return true;
    }
  }
  return false;
}

FileChannel& FileChannels::OpenChannel(int channelNumber) {
  if (!ValidChannelNumber(channelNumber) || !channels[static_cast<std::size_t>(channelNumber)]) {
    RaiseError(errors::kBadFileNameOrNumber);
  }
  return *channels[static_cast<std::size_t>(channelNumber)];
}

int FileChannels::AtEndOfFile(int channelNumber) {
  FileChannel& channel = OpenChannel(channelNumber);
  if (channel.mode != ChannelMode::kInput) RaiseError(errors::kBadFileMode);
  return OnFile(channel.name, [&] {
    if (ReadByte(channel) == kEndOfData) return -1;
    UnreadByte(channel);
    return 0;
  });
}

void FileChannels::SelectInput(int channelNumber) {
  FileChannel& channel = OpenChannel(channelNumber);
  if (channel.mode != ChannelMode::kInput) RaiseError(errors::kInputPastEndOfFile);
  current = &channel;
}

void FileChannels::ReadTextField(std::string& target) {
  assert(current != nullptr && current->mode == ChannelMode::kInput);
  OnFile(current->name, [&] { ReadTextFieldFrom(*current, target); });
}

void FileChannels::ReadNumberField(float& target) {
  assert(current != nullptr && current->mode == ChannelMode::kInput);
  OnFile(current->name, [&] { ReadNumberFieldFrom(*current, target); });
}

void FileChannels::ReadNumberFieldText(std::string& target) {
  assert(current != nullptr && current->mode == ChannelMode::kInput);
  ReadNumberFieldTextFrom(*current, target);
}

void FileChannels::SelectOutput(int channelNumber) {
  FileChannel& channel = OpenChannel(channelNumber);
  if (channel.mode != ChannelMode::kOutput) RaiseError(errors::kBadFileMode);
  current = &channel;
}

void FileChannels::WriteNumberLine(float value) { WriteBytes(NumberLine(value)); }

void FileChannels::WriteBytes(std::string_view line) {
  assert(current != nullptr && current->mode == ChannelMode::kOutput);
  // Out of the table while its bytes go in: a write-out that fails releases
  // the channel, closing it and removing its new file, before the error
  // follows, so nothing half-written can be put in the old file's place.
  const std::size_t number = current->channelNumber;
  std::unique_ptr<FileChannel> channel = std::move(channels[number]);
  current = nullptr;
  OnFile(channel->name, [&] {
    for (const char byte : line) PutByte(*channel, static_cast<unsigned char>(byte));
  });
  channels[number] = std::move(channel);
}

void FileChannels::OpenWrittenForInput(int outputChannel, int inputChannel) {
  FileChannel& output = OpenChannel(outputChannel);
  if (output.mode != ChannelMode::kOutput || output.replacementPath.empty()) {
    RaiseError(errors::kBadFileMode);
  }
  if (!ValidChannelNumber(inputChannel)) RaiseError(errors::kBadFileNameOrNumber);
  if (channels[static_cast<std::size_t>(inputChannel)]) RaiseError(errors::kFileAlreadyOpen);
  {
    // As at closing: a write-out that fails releases the channel first.
    std::unique_ptr<FileChannel> held = std::move(channels[static_cast<std::size_t>(outputChannel)]);
    WriteOut(*held);
    channels[static_cast<std::size_t>(outputChannel)] = std::move(held);
  }
  auto channel = std::make_unique<FileChannel>();
  channel->buffer.resize(kDefaultBufferSize);
  channel->channelNumber = static_cast<std::uint8_t>(inputChannel);
  channel->mode = ChannelMode::kInput;
  channel->fullPath = output.replacementPath;
  channel->handle = OpenRetrying(channel->fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (channel->handle < 0) RaiseFileError(errno, FileOperation::kOpenInput);
  channels[static_cast<std::size_t>(inputChannel)] = std::move(channel);
}

void FileChannels::EndInput() {
  assert(current != nullptr && current->mode == ChannelMode::kInput);
  current = nullptr;
}

void FileChannels::CloseChannel(int channelNumber) {
  if (!ValidChannelNumber(channelNumber)) return;
  // Out of the table first: whatever fails below, the channel is released
  // when this goes out of scope, its descriptor closed and a new file that
  // never reached its place removed.
  std::unique_ptr<FileChannel> channel =
      std::move(channels[static_cast<std::size_t>(channelNumber)]);
  if (!channel) return;
  // A statement that an error broke off may still name the channel.
  if (current == channel.get()) current = nullptr;
  if (channel->mode == ChannelMode::kOutput) {
    OnFile(channel->name, [&] {
      WriteOut(*channel);
      PutReplacementInPlace(*channel);
    });
    return;
  }
  const int handle = channel->handle;
  channel->handle = -1;
  const bool closed = close(handle) == 0 || errno == EINTR;
  const int closeError = errno;
  if (closed) {
    KeepAsSpare(std::move(channel));
    return;
  }
  OnFile(channel->name, [&] { RaiseFileError(closeError, FileOperation::kRead); });
}

void FileChannels::KeepAsSpare(std::unique_ptr<FileChannel> channel) {
  if (channel->buffer.size() != kDefaultBufferSize) return;
  // A new channel in its place, with the buffer it had.
  std::vector<unsigned char> buffer = std::move(channel->buffer);
  std::destroy_at(channel.get());
  std::construct_at(channel.get());
  channel->buffer = std::move(buffer);
  spareChannel = std::move(channel);
}

void FileChannels::CloseChannels(std::initializer_list<int> channelNumbers) {
  // Every channel asked for is closed even when an earlier one fails, so that
  // no other file loses its data; the first failure is raised at the end.
  MessageKey firstFailure = 0;
  const auto close = [&](int number) {
    try {
      CloseChannel(number);
    } catch (const KelvaneError& error) {
      if (firstFailure == 0) firstFailure = error.Key();
    }
  };
  if (channelNumbers.size() == 0) {
    for (int number = kFirstChannel; number <= kLastChannel; ++number) close(number);
  } else {
    for (const int number : channelNumbers) close(number);
  }
  if (firstFailure != 0) RaiseError(firstFailure);
}

// Every output channel's data and directory entry are synced when it is
// closed, so after closing all there is nothing of this program's left for the
// system to write out. A sync() of the whole system here would only make the
// prompt wait for other programs' data.
void FileChannels::ResetFiles() { CloseChannels(); }

void FileChannels::ReleaseChannels() {
  current = nullptr;
  for (std::unique_ptr<FileChannel>& channel : channels) channel.reset();
}

void FileChannels::DeleteFiles(std::string_view name) {
  OnFile(name, [&] { DeleteNamedFiles(name); });
}

void FileChannels::DeleteNamedFiles(std::string_view name) {
  const ResolvedName resolved = ResolveName(name);
  const LocatedFile located = LocateFile(resolved);
  if (located.status == LocatedFile::Status::kNoDirectory ||
      located.status == LocatedFile::Status::kDirectory) {
    RaiseError(errors::kFileNotFound);
  }
  const std::string& pattern = resolved.components.back().caseFree;

  // A file that an output channel has not yet put in place is open all the
  // same, as if it had been created when the channel was opened.
  struct stat directory;
  if (stat(located.directory.c_str(), &directory) == 0) {
    for (const std::unique_ptr<FileChannel>& open : channels) {
      if (open && !open->identity.pendingName.empty() &&
          open->identity.device == directory.st_dev && open->identity.inode == directory.st_ino &&
          WildcardMatches(pattern, open->identity.pendingName)) {
        RaiseError(errors::kFileAlreadyOpen);
      }
    }
  }

  std::vector<DirectoryEntry> matches;
  if (resolved.lastHasWildcard) {
    matches = MatchingFiles(located.directory, pattern);
  } else if (located.status == LocatedFile::Status::kFound && located.entryName.front() != '.') {
    // Without wildcards exactly the file that the name opens is deleted.
    struct stat status;
    if (stat(located.Path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      matches.push_back({located.entryName, status.st_dev, status.st_ino});
    }
  }
  if (matches.empty()) RaiseError(errors::kFileNotFound);

  for (const DirectoryEntry& entry : matches) {
    if (HoldsFile({entry.device, entry.inode, {}})) RaiseError(errors::kFileAlreadyOpen);
    if (unlink(JoinEntry(located.directory, entry.name).c_str()) != 0) {
      RaiseFileError(errno, FileOperation::kDelete);
    }
  }
}

std::optional<std::uint64_t> FileChannels::TakenBytes(int channelNumber) const {
  if (channelNumber < 1 || channelNumber > 255) return std::nullopt;
  const FileChannel* channel = channels[static_cast<std::size_t>(channelNumber)].get();
  if (channel == nullptr || channel->mode != ChannelMode::kInput) return std::nullopt;
  const off_t read = lseek(channel->handle, 0, SEEK_CUR);
  if (read < 0) return std::nullopt;
  return static_cast<std::uint64_t>(read) - channel->filled + channel->used;
}

std::string FileChannels::FileBytes(int channelNumber, std::uint64_t offset,
                                    std::size_t limit) const {
  std::string bytes;
  if (!TakenBytes(channelNumber)) return bytes;
  const int handle = channels[static_cast<std::size_t>(channelNumber)]->handle;
  bytes.resize(limit);
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t count =
        pread(handle, bytes.data() + got, limit - got, static_cast<off_t>(offset + got));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    got += static_cast<std::size_t>(count);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace kelvane
