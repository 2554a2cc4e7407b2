#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/text/Cp437.h"
#include "control/check/BoardCheckHost.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// The setup without a screen, for scripts: kelvane --setup DIR --set KEY=VALUE
// ... [--repair].
struct SetupRequest {
  // Each --set, split at its first '=', in the order given; of a key given
  // more than once the last value counts.
  std::vector<std::pair<std::string, std::string>> sets;
  // --repair: make the sure repairs the board has, before the values are set.
  bool repair = false;
};

// What the setup said and how it ends: 0 when everything asked for was done,
// 1 when it was refused (nothing of the --set values written).
struct SetupOutcome {
  int status = 0;
  // For standard output: the repairs found or made, each value set and what
  // the check says of it, the files written. Lines end with a new line.
  std::string report;
  // For standard error, after "kelvane: ": why it was refused. Empty when not.
  std::string refusal;
};

// The first key of the request that names no field, as a refusal sentence;
// asked before anything is read or written.
std::optional<std::string> UnknownSetupKey(const SetupRequest& request);

// Runs the request on the board of the current directory (a new board when it
// has none of the four files). With neither a value nor --repair it only lists
// the repairs the board has, and writes nothing. Values come in the glyphs of the command line's
// character set and are taken to code page 437 (a UTF-8 é becomes 0x82); a
// character with no glyph there is refused. All values set or none: one that
// is refused, or that would stop a run, writes nothing. No channel may be open.
SetupOutcome RunSetupScript(FileChannels& files, const BoardCheckHost& host,
                            const SetupRequest& request, GlyphSet glyphs);

}  // namespace kelvane
