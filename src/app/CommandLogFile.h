#pragma once

#include <memory>
#include <string>

#include "console/posix/processes/CommandLog.h"

namespace kelvane {

// The log of --log, opened where no other user can lead it. In a directory
// that users other than its owner may write (/tmp, a shared folder), anyone of
// them could put a link or a FIFO there under the log's name, to have the
// program append to a file of their choosing with its user's rights, or hold
// it up. So the board files' rule holds on every component of the path: a
// link there is followed only when it belongs to the user or to the
// directory's owner (datafiles/TrustedLinks.h), and the name reached is opened
// without following a link. The log itself may be a FIFO or a device (a log
// collector, /dev/null, a terminal) where no other user can have put it: in a
// directory only its owner may write, or when it belongs to the user or the
// directory's owner; any other is refused. nullptr with the reason in whyNot.
std::unique_ptr<CommandLog> OpenCommandLog(const std::string& path, std::string& whyNot);

}  // namespace kelvane
