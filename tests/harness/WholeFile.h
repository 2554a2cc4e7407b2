#pragma once

#include <filesystem>
#include <string>

namespace kelvane::testing {

// Every byte of a file or device, read to its end; empty when it cannot be opened.
std::string ReadWholeFile(const std::filesystem::path& path);
// Every byte still to come on a descriptor (a file, a pipe), to its end or a
// read error; the descriptor stays open.
std::string ReadToEnd(int fd);

}  // namespace kelvane::testing
