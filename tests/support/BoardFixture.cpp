/*
 * Sets up a directory with four configuration files and a shell script that serves as command
 * interpreter. Environment names the script in COMSPEC; when a program runs it, the script appends
 * its arguments to a log, which RecordedCalls parses back into one list per call. The script's
 * output format and that parser must change together.
 */
#include "support/BoardFixture.h"

#include <algorithm>
#include <sstream>

extern char** environ;

namespace kelvane::testing {
namespace {

constexpr std::string_view kInterpreterName = "interpreter.sh";
constexpr std::string_view kCallLogName = "interpreter-calls.log";

}  // namespace

BoardFixture::BoardFixture(const BoardFiles& files) {
  directory.WriteFile("extfiles.cnf", files.extfiles);
  directory.WriteFile("kelvane.cnf", files.kelvane);
  directory.WriteFile("COLORS.CHG", files.colors);
  directory.WriteFile("UTILS.CNF", files.utils);

  const std::string log = (Path() / kCallLogName).string();
  // Arguments are logged as "arg ..." lines closed by "end", before anything is run. The command
  // after -c is executed only with KELVANE_TEST_RUN_COMMANDS=1; otherwise the script just
  // succeeds.
  directory.WriteFile(kInterpreterName,
                      "#!/bin/sh\n"
                      "for argument in \"$@\"; do printf 'arg %s\\n' \"$argument\"; done >> '" +
                          log +
                          "'\n"
                          "printf 'end\\n' >> '" +
                          log +
                          "'\n"
                          "if [ \"$1\" = -c ] && [ \"$KELVANE_TEST_RUN_COMMANDS\" = 1 ]; then\n"
                          "  exec /bin/sh -c \"$2\"\n"
                          "fi\n");
  // The script is run as a program, so it needs execute permission.
  std::filesystem::permissions(InterpreterPath(), std::filesystem::perms::owner_all);
}

void BoardFixture::WriteFile(std::string_view name, std::string_view bytes) const {
  directory.WriteFile(name, bytes);
}

std::string BoardFixture::ReadFile(std::string_view name) const { return directory.ReadFile(name); }

void BoardFixture::RemoveFile(std::string_view name) const {
  std::filesystem::remove(Path() / name);
}

std::filesystem::path BoardFixture::InterpreterPath() const { return Path() / kInterpreterName; }

std::vector<std::string> BoardFixture::Environment(const std::vector<std::string>& extra) const {
  // An entry of this process that the interpreter or an extra entry sets anew
  // is left out, so that each name is in the environment once.
  const auto setAnew = [&](std::string_view entry) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) return false;
    // Keeps the "=", so that PATH= does not match an entry PATHEXT=...
    const std::string_view name = entry.substr(0, equals + 1);
    if (name == "COMSPEC=") return true;
    return std::any_of(extra.begin(), extra.end(),
                       [&](const std::string& set) { return set.starts_with(name); });
  };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!setAnew(*entry)) environment.emplace_back(*entry);
  }
  environment.push_back("COMSPEC=" + InterpreterPath().string());
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

std::vector<std::vector<std::string>> BoardFixture::RecordedCalls() const {
  std::vector<std::vector<std::string>> calls;
  std::istringstream log(directory.ReadFile(kCallLogName));
  std::vector<std::string> arguments;
  for (std::string line; std::getline(log, line);) {
    if (line == "end") {
      // A call counts once its "end" is read: "arg -c", "arg dir", "end" give {"-c", "dir"}.
      calls.push_back(std::move(arguments));
      // A moved-from vector has no specified contents, so it is emptied before the next call's
      // arguments.
      arguments.clear();
    } else if (line.starts_with("arg ")) {
      arguments.push_back(line.substr(4));
    }
  }
  return calls;
}

}  // namespace kelvane::testing
