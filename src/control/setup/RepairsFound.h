#pragma once

#include <array>
#include <vector>

#include "control/check/FileChecks.h"
#include "control/setup/BoardFileImage.h"
#include "control/setup/BoardRepairs.h"

namespace kelvane {

// The check's reading of a board file.
const BoardFileReading& ReadingOf(const BoardCheckContext& check, BoardFile file);

// The sure repairs of a board as the check read it (check) and the setup
// found its files (images, by BoardFile): line ends, second spellings, missing
// files of a board that has some, and a go script where none is on PATH.
std::vector<BoardRepair> FindRepairs(const BoardCheckContext& check,
                                     const std::array<BoardFileImage, kBoardFileCount>& images);

}  // namespace kelvane
