#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvane::testing {

// The lines of a command_recorder record that start with a prefix ("arg ",
// "env ", "signal ", "foreground "), with the prefix taken off, in order.
inline std::vector<std::string> RecordedLines(std::string_view record, std::string_view prefix) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < record.size()) {
    const std::size_t end = record.find('\n', start);
    const std::string_view line = record.substr(start, end - start);
    if (line.starts_with(prefix)) lines.emplace_back(line.substr(prefix.size()));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace kelvane::testing
