/*
 * Opens /dev/null to occupy one descriptor number until Release closes it.
 */
#include "console/posix/DescriptorReserve.h"

#include <fcntl.h>
#include <unistd.h>

namespace kelvane {

DescriptorReserve::DescriptorReserve() : held(open("/dev/null", O_RDONLY | O_CLOEXEC | O_NOCTTY)) {}

void DescriptorReserve::Release() {
  if (held < 0) return;
  close(held);
  // The destructor calls Release again; -1 keeps it from closing a number since reused.
  held = -1;
}

}  // namespace kelvane
