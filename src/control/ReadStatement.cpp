/*
 * Reads one field from a channel as a complete statement, always in the order select, read, end.
 */
#include "control/ReadStatement.h"

namespace kelvane {

void ReadTextStatement(FileChannels& files, int channel, std::string& target) {
  files.SelectInput(channel);
  files.ReadTextField(target);
  files.EndInput();
}

void ReadNumberStatement(FileChannels& files, int channel, float& target) {
  files.SelectInput(channel);
  files.ReadNumberField(target);
  files.EndInput();
}

}  // namespace kelvane
