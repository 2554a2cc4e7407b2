/*
 * Checks how errno values from the system become the errors of the file layer. A table feeds
 * FileErrorFor pairs of errno and operation without touching a file, so a full disk or a missing
 * medium needs no real device. The second test runs RaiseFileError twice in a child process with
 * the same EINTR: first with no termination noted, then after NoteTermination, when the exception
 * must change from KelvaneError to TerminationRequested.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "common/SignalNotes.h"
#include "common/Termination.h"
#include "datafiles/FileErrors.h"
#include "support/InChildProcess.h"

namespace kelvane {
namespace {

// How the system's reports are sorted into the errors of the file layer;
// the ones that tests can provoke on real files are tested there as well.
TEST(FileErrorFor, SortsSystemErrorsByTheOperation) {
  using Op = FileOperation;
  // The pair decides the error, not errno alone. ENOENT is kFileNotFound when opening for input or
  // deleting, but kPathNotFound when opening for output. EMFILE and ENFILE likewise give
  // kFileNotFound for input and kTooManyFiles for output.
  const struct {
    int errnoValue;
    Op operation;
    MessageKey error;
  } cases[] = {
      {ENOENT, Op::kOpenInput, errors::kFileNotFound},
      {EMFILE, Op::kOpenInput, errors::kFileNotFound},
      {ENFILE, Op::kOpenInput, errors::kFileNotFound},
      {EACCES, Op::kOpenInput, errors::kPathFileAccessError},
      {EISDIR, Op::kOpenInput, errors::kPathFileAccessError},
      {ENOTDIR, Op::kOpenInput, errors::kPathNotFound},
      {ENOENT, Op::kOpenOutput, errors::kPathNotFound},
      {ENOTDIR, Op::kOpenOutput, errors::kPathNotFound},
      {EMFILE, Op::kOpenOutput, errors::kTooManyFiles},
      {ENFILE, Op::kOpenOutput, errors::kTooManyFiles},
      {EMLINK, Op::kOpenOutput, errors::kTooManyFiles},
      {EACCES, Op::kOpenOutput, errors::kPathFileAccessError},
      {EPERM, Op::kOpenOutput, errors::kPathFileAccessError},
      {EISDIR, Op::kOpenOutput, errors::kPathFileAccessError},
      {ENOSPC, Op::kOpenOutput, errors::kDiskFull},
      {EDQUOT, Op::kOpenOutput, errors::kDiskFull},
      {ENOSPC, Op::kWrite, errors::kDiskFull},
      {EDQUOT, Op::kWrite, errors::kDiskFull},
      {EFBIG, Op::kWrite, errors::kDiskFull},
      {EBADF, Op::kWrite, errors::kPathFileAccessError},
      {EBADF, Op::kRead, errors::kPathFileAccessError},
      {EISDIR, Op::kRead, errors::kPathFileAccessError},
      {EACCES, Op::kDelete, errors::kPathFileAccessError},
      {EPERM, Op::kDelete, errors::kPathFileAccessError},
      {ENOENT, Op::kDelete, errors::kFileNotFound},
      // The disk conditions mean the same for every operation.
      {EROFS, Op::kOpenOutput, errors::kPermissionDenied},
      {EROFS, Op::kDelete, errors::kPermissionDenied},
      {ETXTBSY, Op::kOpenOutput, errors::kPermissionDenied},
      {EBUSY, Op::kDelete, errors::kPermissionDenied},
      {EAGAIN, Op::kOpenInput, errors::kPermissionDenied},
      {ENOLCK, Op::kWrite, errors::kPermissionDenied},
      {EIO, Op::kRead, errors::kDeviceIoError},
      {EIO, Op::kWrite, errors::kDeviceIoError},
      {EIO, Op::kOpenInput, errors::kDeviceIoError},
      {ENOMEDIUM, Op::kOpenInput, errors::kDiskNotReady},
      {EMEDIUMTYPE, Op::kRead, errors::kDiskMediaError},
      {ENXIO, Op::kOpenOutput, errors::kDeviceUnavailable},
      {ENODEV, Op::kOpenInput, errors::kDeviceUnavailable},
      {ENOMEM, Op::kOpenInput, errors::kOutOfMemory},
      {ENAMETOOLONG, Op::kOpenOutput, errors::kBadFileName},
  };
  for (const auto& row : cases) {
    // strerrorname_np is a GNU extension that returns a null pointer for a number it does not
    // know, and a std::string must not be built from null. A new row therefore needs an errno that
    // glibc has a name for.
    SCOPED_TRACE(std::string(strerrorname_np(row.errnoValue)) + " in operation " +
                 std::to_string(static_cast<int>(row.operation)));
    EXPECT_EQ(FileErrorFor(row.errnoValue, row.operation), row.error);
  }
}

// In a child, since a noted termination stays noted for the whole process.
TEST(RaiseFileError, AnInterruptionWithATerminationPendingIsTheTermination) {
  // The lambda's result becomes the status compared with 0: 0 is a termination carrying SIGTERM, 1
  // a termination with another signal number, 2 an ordinary error although a termination was
  // noted.
  EXPECT_EQ(testing::ExitStatusInChild(
                [] {
                  // This half has to run before NoteTermination, because the noted state cannot be
                  // taken back within the process. Catching the error here lets the child go on to
                  // the second half.
                  try {
                    RaiseFileError(EINTR, FileOperation::kWrite);
                  } catch (const KelvaneError&) {
                    // Without a termination an interruption is an error like any other.
                  }
                  NoteTermination(SIGTERM);
                  try {
                    RaiseFileError(EINTR, FileOperation::kWrite);
                  } catch (const TerminationRequested& termination) {
                    // The signal number is compared as well, so a termination that lost track of
                    // which signal caused it fails with status 1.
                    return termination.signalNumber == SIGTERM ? 0 : 1;
                  } catch (const KelvaneError&) {
                    return 2;
                  }
                },
                std::chrono::seconds(2)),
            0);
}

}  // namespace
}  // namespace kelvane
