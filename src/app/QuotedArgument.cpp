/*
 * Quotes bytes by the glyph set the environment gives at each call; --charset has no say here.
 */
#include "app/QuotedArgument.h"

#include "console/posix/terminal/PosixTerminal.h"
#include "console/text/QuotedText.h"

namespace kelvane {

std::string QuotedArgument(std::string_view bytes) {
  return QuotedForTerminal(bytes,
                           PosixTerminal::Options::FromEnvironment().glyphs == GlyphSet::kUtf8);
}

}  // namespace kelvane
