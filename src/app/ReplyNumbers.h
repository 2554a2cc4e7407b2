#pragma once

#include <cstddef>
#include <string_view>

#include "console/reply/LineInput.h"

namespace kelvane {

// The line input reads numbers with the data files' number text, handed in
// through this because the console does not depend on the data files.
ReplyNumber ParseReplyNumber(std::string_view text, std::size_t start);

}  // namespace kelvane
