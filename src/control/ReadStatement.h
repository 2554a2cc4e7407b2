#pragma once

#include <string>

#include "datafiles/FileChannels.h"

namespace kelvane {

// One read statement on an open input channel: select it, read one field, end
// the statement.
void ReadTextStatement(FileChannels& files, int channel, std::string& target);
void ReadNumberStatement(FileChannels& files, int channel, float& target);

}  // namespace kelvane
