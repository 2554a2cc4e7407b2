#pragma once

namespace kelvane {

// The break stop: Ctrl-C or the break key while a reply is typed. The line
// input has moved the cursor to the end of the reply; the process layer, which
// catches the error with the key of "*Break*", writes that text at the cursor,
// shows the hit-any-key prompt unless input or output is redirected, and ends
// the program.
[[noreturn]] void BreakStop();

}  // namespace kelvane
