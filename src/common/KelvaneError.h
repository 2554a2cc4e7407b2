#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace kelvane {

// A key of the message table: an error number 1 to 255, or a key of one of the
// groups 0x80 (prompts), 0x90 (internal faults), 0x98 (start-up failures) and
// 0x9A (low-level faults).
using MessageKey = std::uint16_t;

namespace errors {
constexpr MessageKey kIllegalFunctionCall = 5;
constexpr MessageKey kOverflow = 6;
constexpr MessageKey kOutOfMemory = 7;
constexpr MessageKey kTypeMismatch = 13;
constexpr MessageKey kOutOfStringSpace = 14;
constexpr MessageKey kDeviceTimeout = 24;
constexpr MessageKey kDeviceFault = 25;
constexpr MessageKey kBadFileNameOrNumber = 52;
constexpr MessageKey kFileNotFound = 53;
constexpr MessageKey kBadFileMode = 54;
constexpr MessageKey kFileAlreadyOpen = 55;
constexpr MessageKey kDeviceIoError = 57;
constexpr MessageKey kDiskFull = 61;
constexpr MessageKey kInputPastEndOfFile = 62;
constexpr MessageKey kBadFileName = 64;
constexpr MessageKey kTooManyFiles = 67;
constexpr MessageKey kDeviceUnavailable = 68;
constexpr MessageKey kPermissionDenied = 70;
constexpr MessageKey kDiskNotReady = 71;
constexpr MessageKey kDiskMediaError = 72;
constexpr MessageKey kPathFileAccessError = 75;
constexpr MessageKey kPathNotFound = 76;
constexpr MessageKey kUnprintableError = 255;
}  // namespace errors

namespace messages {
constexpr MessageKey kRedoFromStart = 0x8000;
constexpr MessageKey kHitAnyKey = 0x8007;
constexpr MessageKey kIn = 0x8008;
constexpr MessageKey kModule = 0x800B;
constexpr MessageKey kAtAddress = 0x800C;
constexpr MessageKey kBreak = 0x800D;
constexpr MessageKey kStringSpaceCorrupt = 0x9000;
constexpr MessageKey kOutOfStackSpace = 0x9007;
constexpr MessageKey kLineNumberPiece = 0x9400;
constexpr MessageKey kRequiresDos210 = 0x9800;
constexpr MessageKey kStartUpOutOfMemory = 0x9802;
constexpr MessageKey kRunTimeErrorHeading = 0x9AFF;
constexpr MessageKey kStackOverflowFault = 0x9A00;
constexpr MessageKey kIntegerDivideByZero = 0x9A03;
constexpr MessageKey kEndOfTable = 0xFFFF;
}  // namespace messages

// The one exception that every failing service throws. It is caught only
// where an error is an answer rather than the end of the run:
// - the process layer, whose error stop reports it and ends the program;
// - the line input, while it turns a reply into values: it shows the message
//   and asks again;
// - the closing of every file channel, which closes the rest before it raises
//   the first failure;
// - the colour judgement and the board check (control/BoardColors.cpp,
//   control/check/), which name the error that a run would stop with.
class KelvaneError : public std::exception {
 public:
  // What the program was at when the error was raised, for the line that the
  // end of an error stop writes to standard error: the first service on the
  // way up that knows attaches it (the file layer the board file, the command
  // runner the command, the printer echo the printing).
  struct Subject {
    enum class Kind : std::uint8_t {
      kNone,
      kBoardFile,  // reading or writing the file at the path in text
      kCommand,    // starting the command line in text (empty: the shell)
      kPrinter,    // echoing the screen to the printer
      kReply,      // reading a reply, from an input that has ended
    };
    Kind kind = Kind::kNone;
    std::string text;
  };

  explicit KelvaneError(MessageKey messageKey) noexcept : key(messageKey) {}
  MessageKey Key() const noexcept { return key; }
  const char* what() const noexcept override;

  const Subject& About() const noexcept { return subject; }
  // Keeps a subject attached nearer to the failure.
  void Attach(Subject::Kind kind, std::string text);

 private:
  MessageKey key;
  Subject subject;
};

[[noreturn]] void RaiseError(MessageKey key);

// Runs an operation; an error it raises leaves with the subject that
// subjectText() names attached, unless it has one already. subjectText is only
// called on the way out.
template <typename Operation, typename SubjectText>
decltype(auto) WithErrorSubject(KelvaneError::Subject::Kind kind, const SubjectText& subjectText,
                                Operation&& operation) {
  try {
    return operation();
  } catch (KelvaneError& error) {
    error.Attach(kind, subjectText());
    throw;
  }
}

}  // namespace kelvane
