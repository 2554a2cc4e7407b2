#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace kelvane {

// The keys typed while a command had the terminal, from the bytes that the
// command's terminal settings (their input modes, `inputModes`) queued for
// them: where the settings turned a typed CR into LF (ICRNL), and LF into CR
// (INLCR with it), the turn is undone, so an Enter typed ahead is Enter again.
// A Ctrl-J typed under ICRNL alone cannot be told from an Enter and is taken as
// one. What the settings dropped (IGNCR's CRs) or cooked (a line edited with
// the erase character before its Enter) stays as the driver left it.
std::string KeysAsTyped(std::string_view queued, tcflag_t inputModes);

}  // namespace kelvane
