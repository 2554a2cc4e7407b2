/*
 * Runs the repairs screen as a loop: take the draft's present list, draw it, ask, and act on the
 * reply until it is Q. A number goes to MakeRepair, which turns it down while changes are
 * unwritten, asks for a yes, and then has the draft do the work. The outcome is left with Tell and
 * appears above the question when the page is drawn again.
 */
#include "control/setup/RepairsPage.h"

#include <algorithm>
#include <string>

#include "control/ReplyTexts.h"

namespace kelvane {
namespace {

constexpr ReplyTexts kBack{"Q", "q"};
constexpr ReplyTexts kYes{"Y", "y"};

// Asks once more, showing what the repair does; true when the sysop says yes.
bool SaysYes(SetupContext& setup, const BoardRepair& repair) {
  SetupLook look = setup.Look();
  look.Clear();
  look.Heading("Make this repair?");
  look.Sentence(kWarningColor, repair.problem);
  look.Sentence(static_cast<int>(look.Colors().text), "It will " + repair.action + ".");
  look.NewLine();
  look.Menu("(", "Y", ")es, make it");
  look.NewLine();
  look.Menu("(", "N", ")o, leave it");
  look.NewLine();
  // Only Y or y makes the repair; any other reply, an empty one too, leaves it.
  return kYes.Match(AskForLetter(setup, look, "Enter letter:"));
}

void MakeRepair(SetupContext& setup, std::size_t index) {
  // A copy, because making the repair reads the board again and can replace the list, while the
  // action is still needed for the message after it.
  const BoardRepair repair = setup.draft.Repairs()[index];
  if (setup.draft.AnyChanged()) {
    setup.Tell("Not made: a repair reads the board again, so W must write the changes first.",
               kStopColor);
    return;
  }
  if (!SaysYes(setup, repair)) {
    setup.Tell("Not made: " + repair.action + ".", static_cast<int>(setup.Look().Colors().text));
    return;
  }
  const std::string failure = setup.draft.MakeRepair(setup.files, index);
  // An empty text means the repair was made; otherwise it is the reason it was not.
  if (failure.empty()) {
    setup.Tell("Made: " + repair.action + ".", kFineColor);
  } else {
    setup.Tell("Not made: " + failure, kStopColor);
  }
}

}  // namespace

void RepairsPage(SetupContext& setup) {
  for (;;) {
    const std::vector<BoardRepair>& repairs = setup.draft.Repairs();
    SetupLook look = setup.Look();
    look.Clear();
    look.Heading("Repairs of what --check found, each made only when you choose it");
    if (repairs.empty()) look.Sentence(kFineColor, "There is nothing left to repair.");
    // Up to four rows each, as many as leave room for the menu and the question.
    const auto room = static_cast<std::size_t>(std::max(1, (look.Screen().WindowBottom() - 6) / 4));
    // With a window bottom of 24 the room is (24 - 6) / 4 = 4, so of six repairs four are listed
    // and the line below says 2 more. At least one is listed on however small a window.
    const std::size_t listed = std::min(repairs.size(), room);
    for (std::size_t number = 1; number <= listed; ++number) {
      const BoardRepair& repair = repairs[number - 1];
      look.Menu("(", std::to_string(number), ") ");
      look.Sentence(kWarningColor, repair.problem);
      look.Text("    ");
      look.Sentence(static_cast<int>(look.Colors().text), repair.action);
    }
    if (listed < repairs.size()) {
      look.Text("and " + std::to_string(repairs.size() - listed) +
                " more, listed once these are made");
      look.NewLine();
    }
    look.NewLine();
    look.Menu("(", "Q", ")uit to the main screen");
    look.NewLine();
    const std::string reply = AskForLetter(setup, look, "Enter number to repair:");
    if (kBack.Match(reply)) return;
    for (std::size_t number = 1; number <= repairs.size(); ++number) {
      // Compared as text, so a reply such as "01" matches nothing and the page is just drawn
      // again.
      if (reply == std::to_string(number)) {
        MakeRepair(setup, number - 1);
        // The list may have changed by now, so the search must not go on in it.
        break;
      }
    }
  }
}

}  // namespace kelvane
