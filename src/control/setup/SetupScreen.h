#pragma once

#include <string>

#include "console/process/ConsoleServices.h"
#include "control/setup/BoardDraft.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// The configuration program's screen, driven as the console itself: the same
// text screen, colours, glyphs, line editor and keys, the colour editor's
// one-letter style. The main screen names the board's parts, each summed up
// as a run would take it, what the check finds of the values as they stand,
// and the letters: U, S, C and T edit the utilities, the settings, the
// colours and the title, R lists the sure repairs, W writes every change
// through the draft's save (all or nothing) and tells what it wrote or why
// it wrote nothing, Q quits (asking once more while changes are not written).
// draft: the board of the current directory; boardName: its directory as the
// sysop named it. Returns the exit status, 0.
int RunSetupScreen(ConsoleServices& console, FileChannels& files, BoardDraft& draft,
                   std::string boardName);

}  // namespace kelvane
