#pragma once

#include <sys/types.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

enum class ChannelMode { kInput, kOutput };

// What makes two channels hold the same file. An existing file is its device
// and inode; a file that an output channel has not put in place yet is the
// device and inode of its directory together with the name in its
// case-free form, so that "new.txt" and "NEW.TXT" are one file there too.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string pendingName;
  bool operator==(const FileIdentity&) const = default;
};

// ReadByte's report that there are no more bytes: the file has ended or a
// 0x1A byte was met.
constexpr int kEndOfData = -1;
constexpr std::size_t kDefaultBufferSize = 512;

// One open channel. It owns its descriptor and, for output, the new file that
// takes the old one's place at closing: destroying a record closes the
// descriptor and removes a new file that was never put in place, so a channel
// released on a failure leaves nothing behind and the old file untouched.
struct FileChannel {
  FileChannel() = default;
  ~FileChannel();
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;

  std::uint8_t channelNumber = 0;
  ChannelMode mode = ChannelMode::kInput;
  int handle = -1;
  // The name the program opened the file by, which the errors of its
  // operations name.
  std::string name;
  // The file's path on this host; for output the place the new file goes to.
  // An input file opened by its upper-case path keeps that, relative or not.
  std::string fullPath;
  // Output only: an input channel's identity is that of its descriptor's file.
  FileIdentity identity;
  bool atEnd = false;
  bool emptyPending = false;
  std::vector<unsigned char> buffer;
  std::uint16_t filled = 0;
  std::uint16_t used = 0;
  // Output only: the new file beside the old one, written until closing; empty
  // once it has been put in place.
  std::string replacementPath;
};

// Reads the next block into the buffer; kEndOfData when the file has no more.
int FillBuffer(FileChannel& channel);
// The same without raising: 0, or the errno of a failed read, which leaves the
// buffer as it was.
int ReadBlock(FileChannel& channel);

// The next byte of an input channel, or kEndOfData. A 0x1A byte ends the data:
// it stays unread and the channel is at its end from then on.
inline int ReadByte(FileChannel& channel) {
  if (channel.atEnd) return kEndOfData;
  if (channel.used == channel.filled && FillBuffer(channel) == kEndOfData) return kEndOfData;
  const unsigned char byte = channel.buffer[channel.used++];
  if (byte == 0x1A) {
    --channel.used;
    channel.atEnd = true;
    return kEndOfData;
  }
  return byte;
}

// Gives back the byte that ReadByte has just returned.
inline void UnreadByte(FileChannel& channel) {
  assert(channel.used > 0);
  --channel.used;
}

// Writes the waiting output bytes to the file. On a failure the error is
// raised and the caller releases the channel.
void WriteOut(FileChannel& channel);

// Puts one byte into an output channel's buffer, writing the buffer out first
// when it is full.
inline void PutByte(FileChannel& channel, unsigned char byte) {
  if (channel.used == channel.buffer.size()) WriteOut(channel);
  channel.buffer[channel.used++] = byte;
}

}  // namespace kelvane
