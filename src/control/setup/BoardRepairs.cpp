/*
 * Makes the repaired bytes of a board file as a new string, changing only its data and leaving the
 * end mark and what follows it alone.
 */
#include "control/setup/BoardRepairs.h"

#include "control/setup/BoardFileImage.h"

namespace kelvane {

std::string WithoutBlanksAfter(const std::string& bytes, std::size_t from) {
  const std::size_t dataEnd = DataEndOf(bytes);
  std::string repaired = bytes;
  // Whatever lies in this range goes, blank or not, so from must be the last field's end and not
  // past dataEnd, where the unsigned length would wrap.
  repaired.erase(from, dataEnd - from);
  return repaired;
}

std::string WithDosLineEnds(const std::string& bytes) {
  const std::size_t dataEnd = DataEndOf(bytes);
  std::string repaired;
  repaired.reserve(bytes.size() + bytes.size() / 16);
  for (std::size_t at = 0; at < dataEnd; ++at) {
    const char byte = bytes[at];
    if (byte == '\n') {
      // CR CR LF: the second CR goes.
      if (repaired.ends_with("\r\r")) repaired.pop_back();
      // "A" LF gains a CR here; "A" CR CR LF has just lost one and gains none, so both become "A"
      // CR LF.
      if (!repaired.ends_with('\r')) repaired += '\r';
    }
    repaired += byte;
  }
  repaired.append(bytes, dataEnd, std::string::npos);
  return repaired;
}

}  // namespace kelvane
