#include "datafiles/FileErrors.h"

#include <cerrno>

#include "common/SignalNotes.h"

namespace kelvane {

namespace {

// Conditions that mean the same whatever the operation: the disk states of the
// system and the sharing and lock conflicts.
MessageKey DiskConditionFor(int errnoValue) {
  switch (errnoValue) {
    case ENOMEM:
      return errors::kOutOfMemory;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EDEADLK:
    case ENOLCK:
      return errors::kPermissionDenied;
    case ENXIO:
    case ENODEV:
      return errors::kDeviceUnavailable;
    case ENOMEDIUM:
      return errors::kDiskNotReady;
    case EMEDIUMTYPE:
      return errors::kDiskMediaError;
    case EIO:
      return errors::kDeviceIoError;
    case ENAMETOOLONG:
      return errors::kBadFileName;
    default:
      return 0;
  }
}

// Conditions whose meaning depends on what was being done, and what any
// other failure means for each operation.
MessageKey OperationErrorFor(int errnoValue, FileOperation operation) {
  const bool creates =
      operation == FileOperation::kOpenOutput || operation == FileOperation::kWrite;
  const bool opens =
      operation == FileOperation::kOpenInput || operation == FileOperation::kOpenOutput;
  switch (errnoValue) {
    case EACCES:
    case EPERM:
    case EISDIR:
      return errors::kPathFileAccessError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      if (creates) return errors::kDiskFull;
      break;
    case ENOTDIR:
    case ELOOP:
      if (opens || creates) return errors::kPathNotFound;
      break;
    case ENOENT:
      // An input file that is not there is not found; a new file or its
      // rename failing so means its directory has gone.
      if (creates) return errors::kPathNotFound;
      break;
    default:
      break;
  }
  switch (operation) {
    case FileOperation::kOpenInput:
      // Lack of a free handle included.
      return errors::kFileNotFound;
    case FileOperation::kOpenOutput:
      return errors::kTooManyFiles;
    case FileOperation::kRead:
    case FileOperation::kWrite:
      return errors::kPathFileAccessError;
    case FileOperation::kDelete:
      return errors::kFileNotFound;
  }
  return errors::kDeviceIoError;
}

}  // namespace

MessageKey FileErrorFor(int errnoValue, FileOperation operation) {
  const MessageKey condition = DiskConditionFor(errnoValue);
  return condition != 0 ? condition : OperationErrorFor(errnoValue, operation);
}

void RaiseFileError(int errnoValue, FileOperation operation) {
  // A call that a termination interrupted did not fail: the program is ending.
  if (errnoValue == EINTR) ThrowIfTerminationPending();
  RaiseError(FileErrorFor(errnoValue, operation));
}

}  // namespace kelvane
