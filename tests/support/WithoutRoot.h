#pragma once

#include <filesystem>
#include <functional>

namespace kelvane::testing {

// Runs a test body as an ordinary user. The system lets root write read-only
// files and delete from read-only directories, so when the tests run as root
// (as CI does) the body runs in a child process that has given root up for the
// user and group nobody, after the directory has been handed to that user; the
// child's failures fail the test. Its temporary folder (TMPDIR) is then one made
// for nobody, as the system's may be writable by root alone. Otherwise the body
// simply runs.
void RunWithoutRoot(const std::filesystem::path& directory, const std::function<void()>& body);

// The user and group that RunWithoutRoot gives root up for.
constexpr unsigned kNobody = 65534;

// Runs a test body as the user nobody in a child process when the tests run as
// root, handing nothing over: for tests that have set up files of several
// owners themselves. The temporary folder is one made for nobody, as above.
// Otherwise the body simply runs.
void RunAsNobody(const std::function<void()>& body);

}  // namespace kelvane::testing
