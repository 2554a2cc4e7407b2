// Reads arbitrary files with the field reader. The first input bytes choose a
// sequence of text reads, number reads and end tests and a small buffer size;
// the rest is the file. The same sequence runs twice, once with the normal
// 512-byte buffer and once with the small one, and both runs must agree at
// every step, so that no result depends on where the blocks of the file fall.
// Each run must keep the layer's promises: fields of at most 32,766 bytes with
// no NUL or end-mark byte in them, an end that stays once met, and only the
// errors that reading a field can raise.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/KelvaneError.h"
#include "datafiles/FileChannels.h"

namespace {

using kelvane::FileChannels;
using kelvane::KelvaneError;
using kelvane::MessageKey;
namespace errors = kelvane::errors;

constexpr std::size_t kMaxOperations = 24;
constexpr std::array<int, 8> kSmallRecordLengths = {1, 2, 3, 5, 7, 64, 255, 511};

// The input file, under an absolute name: libFuzzer's own paths are relative
// to the current directory, which must stay.
std::string workDirectory;
std::string inputPath;

enum class Operation { kText, kNumber, kEndTest };

struct Step {
  MessageKey error = 0;
  std::string text;
  std::uint32_t numberBits = 0;
  int atEnd = 0;
  bool operator==(const Step&) const = default;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "field reader invariant broken: %s\n", what);
  std::abort();
}

void CheckError(MessageKey error, Operation operation) {
  if (error == 0) return;
  const bool field = error == errors::kInputPastEndOfFile ||
                     error == errors::kIllegalFunctionCall || error == errors::kOutOfStringSpace;
  const bool number = error == errors::kOverflow || error == errors::kTypeMismatch;
  if (operation == Operation::kEndTest) Fail("the end test raised an error");
  if (!field && !(number && operation == Operation::kNumber)) Fail("an unexpected error");
}

std::vector<Step> Run(const std::vector<Operation>& operations, int recordLength) {
  std::vector<Step> steps;
  FileChannels files;
  files.OpenFile("I", 1, inputPath, recordLength);
  bool endMet = false;
  for (const Operation operation : operations) {
    Step step;
    try {
      switch (operation) {
        case Operation::kText:
          files.SelectInput(1);
          files.ReadTextField(step.text);
          files.EndInput();
          break;
        case Operation::kNumber: {
          float value = 0;
          files.SelectInput(1);
          files.ReadNumberField(value);
          files.EndInput();
          static_assert(sizeof value == sizeof step.numberBits);
          std::memcpy(&step.numberBits, &value, sizeof value);
          break;
        }
        case Operation::kEndTest:
          step.atEnd = files.AtEndOfFile(1);
          break;
      }
    } catch (const KelvaneError& error) {
      step.error = error.Key();
      if (operation != Operation::kEndTest) files.EndInput();
    }
    CheckError(step.error, operation);
    if (step.text.size() > 32766) Fail("a field longer than 32,766 bytes");
    if (step.text.find('\0') != std::string::npos) Fail("a NUL byte in a field");
    if (step.text.find('\x1A') != std::string::npos) Fail("an end mark in a field");
    if (operation == Operation::kEndTest && step.atEnd != 0 && step.atEnd != -1) {
      Fail("an end test that is neither -1 nor 0");
    }
    if (endMet && step.error != errors::kInputPastEndOfFile && operation != Operation::kEndTest) {
      Fail("a field read after the end was met");
    }
    if (endMet && operation == Operation::kEndTest && step.atEnd != -1) Fail("the end was lost");
    if (step.atEnd == -1 || step.error == errors::kInputPastEndOfFile) endMet = true;
    steps.push_back(std::move(step));
  }
  files.CloseChannels();
  return steps;
}

void WriteFile(const std::uint8_t* data, std::size_t size) {
  const int handle = open(inputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (handle < 0) Fail("cannot write the input file");
  std::size_t written = 0;
  while (written < size) {
    const ssize_t count = write(handle, data + written, size - written);
    if (count <= 0) Fail("cannot write the input file");
    written += static_cast<std::size_t>(count);
  }
  close(handle);
}

void RemoveWorkDirectory() {
  unlink(inputPath.c_str());
  rmdir(workDirectory.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/kelvane-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) Fail("no work directory");
  workDirectory = pattern;
  inputPath = workDirectory + "/fuzz.dat";
  std::atexit(RemoveWorkDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t count = 1 + data[0] % kMaxOperations;
  const int smallRecordLength = kSmallRecordLengths[data[1] % kSmallRecordLengths.size()];
  std::size_t used = 2;
  std::vector<Operation> operations;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t code = used < size ? data[used++] : 0;
    operations.push_back(static_cast<Operation>(code % 3));
  }
  WriteFile(data + used, size - used);
  if (Run(operations, -1) != Run(operations, smallRecordLength)) {
    Fail("the buffer size changed a result");
  }
  return 0;
}
