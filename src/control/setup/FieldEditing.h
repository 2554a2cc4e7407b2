#pragma once

#include <cstddef>

#include "control/setup/SetupContext.h"

namespace kelvane {

// Edits one field (an index of BoardFields()) on a screen of its own: what the
// field is and does, its value now, and the line editor on that value, with
// what the setup says of the value (FieldNotes) shown above it afresh at every
// change as it is typed. Enter on the value as shown changes nothing; any
// other value is set in the draft, or refused with the reason, which the next
// screen tells. Nothing is written here.
void EditField(SetupContext& setup, std::size_t field);

}  // namespace kelvane
