#pragma once

namespace kelvane {

// Break checking on this host: whether the terminal's settings have its signal
// keys on (ISIG), so that Ctrl-C and Ctrl-\ signal the programs it runs. False
// when fd is no terminal.
bool ReadBreakSetting(int terminalFd);

}  // namespace kelvane
