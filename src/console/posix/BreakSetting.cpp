/*
 * Reads the terminal's attributes without changing them; a failed read counts as off.
 */
#include "console/posix/BreakSetting.h"

#include <termios.h>

namespace kelvane {

bool ReadBreakSetting(int terminalFd) {
  termios settings{};
  return tcgetattr(terminalFd, &settings) == 0 && (settings.c_lflag & ISIG) != 0;
}

}  // namespace kelvane
