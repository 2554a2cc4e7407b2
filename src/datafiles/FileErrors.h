#pragma once

#include "common/KelvaneError.h"

namespace kelvane {

// The file operation that met a system error; one errno means different things
// depending on what was being done (ENOENT is "File not found" when an input
// file is opened, "Path not found" when a new file is created).
enum class FileOperation { kOpenInput, kOpenOutput, kRead, kWrite, kDelete };

// The error number for a system error reported by a file operation.
MessageKey FileErrorFor(int errnoValue, FileOperation operation);

// EINTR with a termination pending is that termination (TerminationRequested),
// whatever call it interrupted (an fsync on a network file system, say).
[[noreturn]] void RaiseFileError(int errnoValue, FileOperation operation);

}  // namespace kelvane
