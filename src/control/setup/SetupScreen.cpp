/*
 * Runs the setup's main screen as a loop: draw the menu, ask for a letter, carry it out, draw
 * again. The draft ties the parts together: Summary and the problem list read its values as they
 * stand, the pages and the field editor are reached with the context built around it, and Write
 * hands it to Save. One table of menu lines serves both the drawing and the matching of replies.
 * The loop ends only through Q, which asks a second time while something is unwritten.
 */
#include "control/setup/SetupScreen.h"

#include <array>
#include <string>

#include "console/process/ClockText.h"
#include "control/Board.h"
#include "control/PromptCommands.h"
#include "control/ReplyTexts.h"
#include "control/setup/BoardFields.h"
#include "control/setup/BoardPages.h"
#include "control/setup/FieldEditing.h"
#include "control/setup/RepairsPage.h"
#include "control/setup/SetupContext.h"

namespace kelvane {
namespace {

// Where the summaries of the main screen's menu lines start.
constexpr int kSummaryColumn = 16;

enum class MainChoice { kUtilities, kSettings, kColors, kTitle, kRepairs, kWrite, kQuit };

// Opening, letter and rest are drawn one after another, so "(", "U" and ")tilities" read as
// "(U)tilities".
struct MainLine {
  std::string_view opening;
  ReplyTexts reply;
  std::string_view rest;
  MainChoice choice;
};
// The order here is the order on the screen, and the first line whose reply matches wins, so no
// two lines may share a letter. A new line needs its MainChoice value, a case in Summary and one
// in RunSetupScreen, and the array's size raised.
constexpr std::array<MainLine, 7> kMainLines{{
    {"(", {"U", "u"}, ")tilities", MainChoice::kUtilities},
    {"(", {"S", "s"}, ")ettings", MainChoice::kSettings},
    {"(", {"C", "c"}, ")olors", MainChoice::kColors},
    {"(", {"T", "t"}, ")itle", MainChoice::kTitle},
    {"(", {"R", "r"}, ")epairs", MainChoice::kRepairs},
    {"(", {"W", "w"}, ")rite", MainChoice::kWrite},
    {"(", {"Q", "q"}, ")uit", MainChoice::kQuit},
}};

// The lookup's result is used untested, so the key must be one that the board fields have; callers
// pass only keys spelled out or built in this file.
std::size_t FieldOf(std::string_view key) { return *FindBoardField(key); }

// Labels come in the order of the field table, not of the edits; an empty result means that no
// field is changed.
std::string ChangedFields(const BoardDraft& draft) {
  std::string listed;
  for (std::size_t field = 0; field < BoardFields().size(); ++field) {
    if (!draft.Changed(field)) continue;
    listed += (listed.empty() ? "" : ", ") + BoardFields()[field].label;
  }
  return listed;
}

// What a menu line of the main screen sums up, after its letter.
void Summary(SetupContext& setup, SetupLook& look, MainChoice choice) {
  const BoardDraft& draft = setup.draft;
  const int text = static_cast<int>(look.Colors().text);
  switch (choice) {
    case MainChoice::kUtilities: {
      int set = 0;
      // Utilities are numbered from 1, so the last key asked for is the one with kCount itself.
      // The sentence below spells out its ten and does not follow kCount.
      for (int number = 1; number <= UtilityCommands::kCount; ++number) {
        set += draft.Value(FieldOf("utility." + std::to_string(number))).empty() ? 0 : 1;
      }
      look.Glyphs(text, std::to_string(set) + " of the ten command lines set");
      return;
    }
    case MainChoice::kSettings: {
      // Only these two settings are copied from the draft, edits not yet saved included; the
      // others keep what SystemSettings starts with.
      SystemSettings settings;
      settings.colorSwitch = draft.Value(FieldOf("setting.1"));
      settings.bbsArgument = draft.Value(FieldOf("setting.4"));
      std::string summary = "the colour switch " + settings.colorSwitch;
      // The colour switch is already in the summary, so when the line cannot be made that part is
      // still shown alone.
      try {
        summary += "; B runs " + MakeCommandLine(kBbsLines[0], settings).text;
      } catch (const KelvaneError&) {
        // Too long to be made: the settings' own screen says so.
      }
      look.Glyphs(text, summary);
      return;
    }
    case MainChoice::kColors:
      // Each swatch shortened to two blocks, one blank apart.
      for (std::size_t colour = 0; colour < 5; ++colour) {
        // Counts on from the index of color.prompt, so the five colour fields must stay next to
        // each other in the field table. A value without a swatch shows question marks in its
        // place.
        const std::optional<int> swatch =
            SwatchColor(draft.Value(FieldOf("color.prompt") + colour));
        look.Glyphs(swatch.value_or(kStopColor), swatch ? "\xDB\xDB " : "?? ");
      }
      return;
    case MainChoice::kTitle: {
      const PromptClock clock{TimeText(setup.console.clock), DateText(setup.console.clock)};
      // A title that gives no prompt leaves the rest of the line blank.
      if (const auto prompt = PromptAsShown(draft.Value(FieldOf("title")), clock)) {
        look.Glyphs(static_cast<int>(look.Colors().prompt), *prompt);
      }
      return;
    }
    case MainChoice::kRepairs: {
      const std::size_t count = draft.Repairs().size();
      look.Glyphs(count == 0 ? text : kWarningColor,
                  count == 0
                      ? "nothing --check finds has a sure repair"
                      : std::to_string(count) + (count == 1 ? " sure repair" : " sure repairs") +
                            " of what --check finds");
      return;
    }
    case MainChoice::kWrite: {
      const std::string changed = ChangedFields(draft);
      // Asked before the changes, because a new board has files to be made even when no value was
      // edited.
      if (draft.IsNewBoard()) {
        look.Glyphs(kWarningColor, "makes the four files of the new board");
      } else {
        look.Glyphs(text, changed.empty() ? "nothing is changed" : "the changes: " + changed);
      }
      return;
    }
    case MainChoice::kQuit:
      // Uses the same test as Q in RunSetupScreen, so the warning stands here exactly when a first
      // Q would not quit.
      look.Glyphs(text, draft.AnyChanged() || draft.IsNewBoard() ? "without writing anything" : "");
      return;
  }
}

void DrawMainScreen(SetupContext& setup, SetupLook& look) {
  look.Clear();
  look.Heading("Kelvane setup: the board in " + setup.boardName);
  if (setup.draft.IsNewBoard()) {
    look.Sentence(kWarningColor,
                  "None of its four files is there: W makes them, from the sample board's "
                  "values and what you set here.");
  } else {
    look.NewLine();
  }
  look.NewLine();
  for (const MainLine& line : kMainLines) {
    look.Menu(line.opening, line.reply.text, line.rest);
    look.ToColumn(kSummaryColumn);
    Summary(setup, look, line.choice);
    look.NewLine();
  }
  look.NewLine();
  look.Heading("What --check says of the values as they stand:");
  // Room is left below for a blank row, the status (up to two rows) and the
  // question.
  const int rows =
      std::max(1, look.Screen().WindowBottom() - look.Screen().PrintPosition().row - 4);
  // With the window's bottom at 24 and the print position on row 15, 24 - 15 - 4 leaves 5 rows for
  // problems; on row 22 the result of -2 is raised to 1. A return of 0 is taken to mean that no
  // field has a problem.
  if (ProblemRows(setup, look, 0, BoardFields().size(), rows) == 0) {
    look.Glyphs(kFineColor, "nothing wrong with any of them");
    look.NewLine();
  }
  look.NewLine();
}

void Write(SetupContext& setup) {
  const SaveResult result = setup.draft.Save(setup.files);
  if (!result.refusal.empty()) {
    setup.Tell("Nothing written: " + result.refusal, kStopColor);
  } else if (result.written.empty()) {
    // Neither a refusal nor a file name came back, so the save had nothing to write.
    setup.Tell("Nothing written: no value is changed.",
               static_cast<int>(setup.Look().Colors().text));
  } else {
    std::string names;
    for (const std::string& name : result.written) names += (names.empty() ? "" : ", ") + name;
    setup.Tell("Written and read back as set: " + names + ".", kFineColor);
  }
}

}  // namespace

int RunSetupScreen(ConsoleServices& console, FileChannels& files, BoardDraft& draft,
                   std::string boardName) {
  SetupContext setup{console, files, draft, std::move(boardName), {}, kFineColor};
  bool quitAsked = false;
  for (;;) {
    SetupLook look = setup.Look();
    DrawMainScreen(setup, look);
    const std::string reply = AskForLetter(setup, look, "Enter letter to change:");
    const MainLine* picked = nullptr;
    for (const MainLine& line : kMainLines) {
      if (line.reply.Match(reply)) {
        picked = &line;
        break;
      }
    }
    // The flag is taken and cleared before the reply is looked at, so only two Qs in a row quit:
    // after Q, an unknown letter and Q, the question is put again.
    const bool quitAgain = quitAsked;
    quitAsked = false;
    if (picked == nullptr) continue;
    switch (picked->choice) {
      case MainChoice::kUtilities:
        UtilitiesPage(setup);
        break;
      case MainChoice::kSettings:
        SettingsPage(setup);
        break;
      case MainChoice::kColors:
        ColorsPage(setup);
        break;
      case MainChoice::kTitle:
        EditField(setup, FieldOf("title"));
        break;
      case MainChoice::kRepairs:
        RepairsPage(setup);
        break;
      case MainChoice::kWrite:
        Write(setup);
        break;
      case MainChoice::kQuit:
        // A new board counts as unwritten even with no field changed, since its files do not exist
        // yet.
        if ((!draft.AnyChanged() && !draft.IsNewBoard()) || quitAgain) return 0;
        quitAsked = true;
        setup.Tell("Nothing of this is written yet: W writes it; Q once more quits without it.",
                   kWarningColor);
        break;
    }
  }
}

}  // namespace kelvane
