#pragma once

#include <string>
#include <vector>

namespace kelvane {

// The values a new board starts from, field by field in BoardFields' order:
// those of the sample board, held in the program, since an installed copy of
// the sample may be missing.
const std::vector<std::string>& DefaultFieldValues();

// The go script a board is offered where no go is on the commands' PATH: B runs
// "go " with the BBS argument, and "go kelvane" once the BBS has ended.
std::string DefaultGoScript();

}  // namespace kelvane
