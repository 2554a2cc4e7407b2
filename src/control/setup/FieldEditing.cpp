#include "control/setup/FieldEditing.h"

#include <algorithm>
#include <string>

#include "console/process/ClockText.h"
#include "console/reply/ReplyEditing.h"
#include "control/ColorSteps.h"
#include "control/setup/BoardFields.h"

namespace kelvane {
namespace {

// The rows below what is said of the value: a blank one, the question and
// the reply, which takes up to four rows (the longest reply).
constexpr int kRowsBelowNotes = 6;
constexpr std::string_view kQuestion =
    "Enter the value (Enter keeps what is shown, Esc clears it):";

// The notes in the rows from top to bottom, each line from column 1 and
// wrapped at words onto the next rows, what does not fit left out. The rows
// are erased first, so nothing of an earlier value stays.
void DrawNotes(SetupLook& look, int top, int bottom, const std::vector<NoteLine>& notes) {
  TextScreen& screen = look.Screen();
  SetForeground(screen, look.Colors().text);
  screen.EraseRows(top, bottom);
  int row = top;
  for (const NoteLine& line : notes) {
    ColoredRow text;
    for (const NotePiece& piece : line) {
      for (const char byte : piece.text)
        text.push_back({static_cast<std::uint8_t>(byte), piece.colour});
    }
    for (const ColoredRow& laidOut : WrapWords(text, screen.Columns())) {
      if (row > bottom) return;
      screen.SetPrintPosition({row++, 1});
      look.Row(laidOut);
    }
  }
}

}  // namespace

void EditField(SetupContext& setup, std::size_t field) {
  const BoardField& info = BoardFields()[field];
  BoardDraft& draft = setup.draft;
  TextScreen& screen = setup.console.screen;
  SetupLook look = setup.Look();
  const std::string current = draft.Value(field);
  const std::string label = Capitalized(info.label);

  look.Clear();
  look.Heading(label + " (" + draft.EntryName(info.file) + ")");
  look.Sentence(static_cast<int>(look.Colors().text), Capitalized(info.description) + ".");
  look.NewLine();
  look.Text("Now: ");
  if (current.empty()) {
    look.Text("(empty)");
  } else {
    look.Value(current);
  }
  look.NewLine();
  look.NewLine();
  look.Heading("What --check says of it, as it is typed:");
  const int noteTop = screen.PrintPosition().row;
  const int noteRows = std::max(1, screen.WindowBottom() - kRowsBelowNotes - noteTop + 1);
  screen.SetPrintPosition({noteTop + noteRows + 1, 1});
  look.Ask(kQuestion);
  look.NewLine();

  const PromptClock clock{TimeText(setup.console.clock), DateText(setup.console.clock)};
  // The line editor holds at most a reply's length: a longer value starts cut,
  // and Enter on it as shown still keeps it whole.
  const std::string shown = current.substr(0, kLongestReply);
  // The notes stand just above the question, which stands just above the
  // reply: all three follow the reply where a resize moves it. On a screen
  // narrower than the question it takes more rows, and the notes end higher.
  const ReplyWatch watch{shown, [&](std::string_view line, int replyRow) {
                           const int columns = screen.Columns();
                           const int questionRows =
                               (static_cast<int>(kQuestion.size()) + columns - 1) / columns;
                           const int questionTop = replyRow - questionRows;
                           DrawNotes(look, std::max(screen.WindowTop(), replyRow - 2 - noteRows),
                                     questionTop - 2,
                                     FieldNotes(draft, field, line, look.Colors(), clock));
                           if (questionTop < screen.WindowTop()) return;
                           screen.EraseRows(questionTop - 1, replyRow - 1);
                           screen.SetPrintPosition({questionTop, 1});
                           look.Ask(kQuestion);
                         }};
  const std::string typed = setup.console.lineInput.EditReply(watch);
  screen.NewLine();

  if (typed == shown) {
    setup.Tell(label + " is as it was.", static_cast<int>(look.Colors().text));
    return;
  }
  if (const std::optional<std::string> refusal = draft.Set(field, typed)) {
    setup.Tell(label + " is not set: " + *refusal, kStopColor);
    return;
  }
  for (const ValueProblem& problem : draft.Problems(field)) {
    if (problem.effect == Effect::kGoesOn) continue;
    setup.Tell(label + " is set, but a run would stop at it, so W will not write it: " +
                   ProblemSentence(problem),
               kStopColor);
    return;
  }
  setup.Tell(label + " is set; W writes it to " + draft.EntryName(info.file) + ".", kFineColor);
}

}  // namespace kelvane
