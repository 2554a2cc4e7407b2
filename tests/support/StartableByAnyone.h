#pragma once

#include <filesystem>

namespace kelvane::testing {

// The program as another user can start it. The clone may sit in a folder that
// only its owner may enter (mktemp -d makes one, and root's home is one), where
// a test part that has given root up cannot reach the build. As root this is a
// copy of the program in a directory that anyone may enter, made once per
// program for the test run and removed at its end; call it before giving root
// up, while the build can still be read. As anyone else it is the program.
std::filesystem::path StartableByAnyone(const std::filesystem::path& program);

}  // namespace kelvane::testing
