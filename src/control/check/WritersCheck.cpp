#include <algorithm>
#include <iterator>

#include "control/Board.h"
#include "control/check/FileChecks.h"
#include "datafiles/BoardFileTrust.h"

namespace kelvane {
namespace {

constexpr std::string_view kBoardFiles[] = {kUtilityListFile, kSettingsFile, kColorFile,
                                            kTitleFile};
// What a run as root does on a board that breaks its rule.
constexpr const char* kRootRefusal =
    "kelvane refuses to start as root (status 2): run it as the board's own account, or give "
    "the board directory and its command files to root, writable by root alone";

bool HoldsCommands(std::string_view name) {
  return std::find(std::begin(kCommandFiles), std::end(kCommandFiles), name) !=
         std::end(kCommandFiles);
}

}  // namespace

void CheckWriters(BoardCheckContext& check) {
  if (check.host.root) {
    if (const auto broken = RootRuleBrokenByBoardDirectory()) {
      check.problems.push_back({"", 0, "the board directory: " + *broken, Effect::kStopsAtStart,
                                RunStage::kBeforeStart, kRootRefusal, 2});
    }
  }
  for (const std::string_view name : kBoardFiles) {
    const std::optional<BoardFileTrust> trust = TrustOfBoardFile(name);
    if (!trust) continue;
    if (check.host.root && HoldsCommands(name)) {
      if (const auto broken = RootRuleBrokenBy(*trust)) {
        check.problems.push_back({std::string(name), 0,
                                  "its command lines are not root's alone: " + *broken,
                                  Effect::kStopsAtStart, RunStage::kBeforeStart, kRootRefusal, 2});
        continue;
      }
    }
    if (const auto writers = OtherWritersOf(*trust)) {
      check.problems.push_back(
          {std::string(name),
           0,
           "another user can change this file: " + *writers +
               (HoldsCommands(name) ? "; a run starts its command lines as its own user"
                                    : "; a run reads what they put there"),
           Effect::kGoesOn,
           RunStage::kBeforeStart,
           {},
           0});
    }
  }
}

}  // namespace kelvane
