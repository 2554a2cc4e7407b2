/*
 * Answers each lookup from the name alone, without touching the disk: "go" is found as
 * "/usr/bin/go", "missing-tool" is not found, and the path test accepts whatever it is given.
 */
#include "support/HostFindingAllButMissing.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelvane::testing {

BoardCheckHost HostFindingAllButMissing() {
  return {[](std::string_view bytes) { return std::string(bytes); },
          [](std::string_view name) -> std::optional<std::string> {
            if (name.starts_with("missing")) return std::nullopt;
            return "/usr/bin/" + std::string(name);
          },
          [](const std::string&) { return true; },
          {"SHELL=/bin/sh"}};
}

}  // namespace kelvane::testing
