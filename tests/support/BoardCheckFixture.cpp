/*
 * Wires a board check to a host made of lambdas, so a set of names decides which programs exist,
 * whatever the machine has installed. The lookup reads the fixture's own set at each call, through
 * a captured this, so a name added later is found too. ProblemLines splits the printed report back
 * into lines that a test can compare.
 */
#include "support/BoardCheckFixture.h"

#include "control/check/BoardProblems.h"

namespace kelvane::testing {

BoardCheckFixture::BoardCheckFixture(const BoardFiles& boardFiles, std::set<std::string> programs)
    : board(boardFiles),
      found(std::move(programs)),
      host{[](std::string_view bytes) { return std::string(bytes); },
           [this](std::string_view name) -> std::optional<std::string> {
             const std::string wanted(name);
             if (!found.contains(wanted)) return std::nullopt;
             // "go" comes back as "/usr/bin/go", while "/bin/sh" holds a slash and comes back
             // unchanged.
             return wanted.find('/') == std::string::npos ? "/usr/bin/" + wanted : wanted;
           },
           [](const std::string& path) { return path == "/dev/null"; },
           {"COMSPEC=/bin/sh"}},
      check(files, host) {}

std::vector<std::string> BoardCheckFixture::ProblemLines() const {
  const std::string text = kelvane::ProblemLines(check.problems);
  std::vector<std::string> lines;
  // After the "Problems:" heading, a line each.
  std::size_t at = text.find('\n') + 1;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // A report without problems still has one line, "  none", which becomes an empty list here.
  if (lines == std::vector<std::string>{"  none"}) lines.clear();
  return lines;
}

}  // namespace kelvane::testing
