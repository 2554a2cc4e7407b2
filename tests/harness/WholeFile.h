#pragma once

#include <filesystem>
#include <string>

namespace kelvane::testing {

// Every byte of a file or device, read to its end; empty when it cannot be opened.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace kelvane::testing
