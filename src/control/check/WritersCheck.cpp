/*
 * Adds to the board check what it finds about other users' hold on the board directory and the
 * four board files. CheckWriters judges the directory first and then each file, appending to
 * check.problems at most one entry for each. In a run as root, a broken root rule is a stop at the
 * start; otherwise write access by others is a warning and the run goes on.
 */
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
  // The board directory once; each file then for itself, and for a
  // directory of its own that a link leads to.
  const std::optional<std::string> directoryBroken =
      check.host.root ? RootRuleBrokenByBoardDirectory() : std::nullopt;
  // A root run whose rule holds still goes on to the test for other writers; a broken rule takes
  // the place of that warning.
  if (directoryBroken) {
    check.problems.push_back({"", 0, "the board directory: " + *directoryBroken,
                              Effect::kStopsAtStart, RunStage::kBeforeStart, kRootRefusal, 2});
  } else if (const auto writers = OtherWritersOfBoardDirectory()) {
    check.problems.push_back({"",
                              0,
                              "another user can put files in the board directory: " + *writers +
                                  "; any of them can put one in place of a board file",
                              Effect::kGoesOn,
                              RunStage::kBeforeStart,
                              {},
                              0});
  }
  for (const std::string_view name : kBoardFiles) {
    const std::optional<BoardFileTrust> trust = TrustOfBoardFile(name);
    if (!trust) continue;
    // True only for a file that lies outside the board directory. For one inside it the directory
    // was judged above, so leaving it out here keeps the same finding from coming back with each
    // file.
    const bool directoryToo = !InBoardDirectory(*trust);
    if (check.host.root && HoldsCommands(name)) {
      if (const auto broken = RootRuleBrokenBy(*trust, directoryToo)) {
        check.problems.push_back({std::string(name), 0,
                                  "its command lines are not root's alone: " + *broken,
                                  Effect::kStopsAtStart, RunStage::kBeforeStart, kRootRefusal, 2});
        // The stop stands for this file, so the weaker warning below is not added to it.
        continue;
      }
    }
    if (const auto writers = OtherWritersOf(*trust, directoryToo)) {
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
