/*
 * Draws the setup's three pages of board values and lets the user pick one to edit. Each page
 * loops: it clears the screen, draws the values from the draft, adds what the check says through
 * ProblemRows, shows the menu and waits for a reply. A picked field goes to EditField, after which
 * the page is drawn again, so the new value, its mark and its problems show at once; Q ends the
 * loop. A reply becomes a field by adding its position to the index of the page's first field, so
 * the pages rely on the order of BoardFields.
 */
#include "control/setup/BoardPages.h"

#include <algorithm>
#include <array>
#include <string>

#include "control/Board.h"
#include "control/BoardColors.h"
#include "control/ColorEditorLook.h"
#include "control/ReplyTexts.h"
#include "control/check/ValueChecks.h"
#include "control/setup/BoardFields.h"
#include "control/setup/FieldEditing.h"

namespace kelvane {
namespace {

constexpr ReplyTexts kBack{"Q", "q"};

// The result is dereferenced untested, so the key must be one that BoardFields holds; renaming a
// key there means renaming it here.
std::size_t FieldOf(std::string_view key) { return *FindBoardField(key); }

// The field a reply of 1 to count picks from first on; nullopt for any other.
std::optional<std::size_t> NumberPicked(std::string_view reply, std::size_t first,
                                        std::size_t count) {
  for (std::size_t number = 1; number <= count; ++number) {
    // Compared as text, so "03", " 3" or an empty reply picks nothing. With first 10, the reply
    // "3" gives field 12.
    if (reply == std::to_string(number)) return first + number - 1;
  }
  return std::nullopt;
}

// The menu of a numbered page: the numbers' range with both ends in red, and Q.
void NumberMenu(SetupLook& look, std::size_t count, std::string_view what) {
  look.Menu("(", "1", ")");
  look.Menu(" to (", std::to_string(count), ") " + std::string(what));
  look.NewLine();
  look.Menu("(", "Q", ")uit to the main screen");
  look.NewLine();
}

// The menu of a numbered page, the question, and the edit of the field the
// reply picks; false when the reply goes back to the main screen.
bool EditPickedByNumber(SetupContext& setup, SetupLook& look, std::size_t first, std::size_t count,
                        std::string_view what) {
  NumberMenu(look, count, what);
  const std::string reply = AskForLetter(setup, look, "Enter number to change:");
  if (kBack.Match(reply)) return false;
  // A reply that picks nothing still returns true, so the page is drawn again and asks once more.
  if (const std::optional<std::size_t> field = NumberPicked(reply, first, count)) {
    EditField(setup, *field);
  }
  return true;
}

// A field's mark after its number: * when it is changed and not yet written.
std::string_view ChangeMark(const BoardDraft& draft, std::size_t field) {
  // Both marks are one character wide, so the values after them stay in line.
  return draft.Changed(field) ? "*" : " ";
}

// The colour editor's letters, in the colour file's order.
struct ColorLetter {
  // The menu draws opening, letter and rest one after the other. They are kept apart because the
  // letter need not come first: "B(", "A" and ")ck" show as B(A)ck, B being taken by the border.
  std::string_view opening;
  ReplyTexts reply;
  std::string_view rest;
};
// The position of a letter here is used as the colour's offset from "color.prompt", so the rows
// may not be reordered on their own.
constexpr std::array<ColorLetter, 5> kColorLetters{{
    {"(", {"P", "p"}, ")rompt color change"},
    {"(", {"I", "i"}, ")nput color change"},
    {"(", {"T", "t"}, ")ext color change"},
    {"(", {"B", "b"}, ")order color change"},
    {"B(", {"A", "a"}, ")ck color change"},
}};

}  // namespace

std::size_t ProblemRows(SetupContext& setup, SetupLook& look, std::size_t first, std::size_t count,
                        int maxRows) {
  struct Row {
    int colour;
    std::string sentence;
  };
  // Collected before anything is drawn, because the room for one sentence depends on how many
  // follow it.
  std::vector<Row> found;
  for (std::size_t field = first; field < first + count; ++field) {
    const std::vector<ValueProblem> problems = setup.draft.Problems(field);
    if (problems.empty()) continue;
    // Only the first problem of a field is shown; its effect alone sets the colour, even if a
    // later one is of another kind.
    const ValueProblem& problem = problems.front();
    found.push_back({problem.effect == Effect::kGoesOn ? kWarningColor : kStopColor,
                     Capitalized(BoardFields()[field].label) + ": " + ProblemSentence(problem)});
  }
  // Each sentence whole where the rows left leave one for every sentence after
  // it, else cut to its one row.
  const std::size_t shown = std::min(found.size(), static_cast<std::size_t>(std::max(0, maxRows)));
  int rowsLeft = maxRows;
  for (std::size_t index = 0; index < shown; ++index) {
    const Row& row = found[index];
    // One row is held back for each sentence still to come. With 5 rows and 3 sentences, the first
    // may take 3 rows; if it does, 2 are left and the second may take 1, as may the third. As no
    // more sentences are shown than there are rows, at least one row is free at every step.
    const int after = static_cast<int>(shown - index - 1);
    ColoredRow text;
    for (const char byte : row.sentence)
      text.push_back({static_cast<std::uint8_t>(byte), row.colour});
    const auto whole = static_cast<int>(WrapWords(text, look.Screen().Columns()).size());
    if (whole <= rowsLeft - after) {
      look.Sentence(row.colour, row.sentence);
      rowsLeft -= whole;
    } else {
      look.Glyphs(row.colour, row.sentence);
      look.NewLine();
      --rowsLeft;
    }
  }
  return shown;
}

void UtilitiesPage(SetupContext& setup) {
  const std::size_t first = FieldOf("utility.1");
  const std::size_t count = UtilityCommands::kCount;
  for (;;) {
    SetupLook look = setup.Look();
    look.Clear();
    look.Heading("The ten utilities (" + setup.draft.EntryName(BoardFields()[first].file) +
                 "), as E lists them");
    for (std::size_t number = 1; number <= count; ++number) {
      const std::size_t field = first + number - 1;
      // A blank before 1 to 9 lines their colons up with that of 10.
      look.Text(number < 10 ? " " : "");
      look.Text(std::to_string(number) + ":");
      look.Text(ChangeMark(setup.draft, field));
      look.Value(setup.draft.Value(field));
      look.NewLine();
    }
    look.NewLine();
    ProblemRows(setup, look, first, count, 5);
    look.NewLine();
    // False means Q was given; any other reply, picked or not, leads to another turn of the loop.
    if (!EditPickedByNumber(setup, look, first, count, "change a command line")) return;
  }
}

void SettingsPage(SetupContext& setup) {
  const std::size_t first = FieldOf("setting.1");
  const std::size_t count = kSettingLines.size();
  for (;;) {
    SetupLook look = setup.Look();
    look.Clear();
    look.Heading("The seven settings (" + setup.draft.EntryName(BoardFields()[first].file) +
                 "), one a line");
    for (std::size_t number = 1; number <= count; ++number) {
      const std::size_t field = first + number - 1;
      const BoardField& info = BoardFields()[field];
      look.Text(std::to_string(number) + ":");
      look.Text(ChangeMark(setup.draft, field));
      look.Text(Capitalized(info.label) + ": ");
      look.Value(setup.draft.Value(field));
      look.NewLine();
      // The description takes a second line under each setting, so the seven fill at least
      // fourteen rows before the problems, which get at most three here against five on the other
      // pages.
      look.Glyphs(static_cast<int>(look.Colors().text), "   " + info.description);
      look.NewLine();
    }
    ProblemRows(setup, look, first, count, 3);
    if (!EditPickedByNumber(setup, look, first, count, "change a setting")) return;
  }
}

void ColorsPage(SetupContext& setup) {
  const std::size_t first = FieldOf("color.prompt");
  for (;;) {
    SetupLook look = setup.Look();
    look.Clear();
    look.Heading("The five colours (" + setup.draft.EntryName(BoardFields()[first].file) +
                 "), as the colour editor shows them");
    for (std::size_t colour = 0; colour < kColorFields.size(); ++colour) {
      const std::string& text = setup.draft.Value(first + colour);
      // No swatch line comes back for some values; the label and the text as it is are then shown
      // instead, so the value can still be seen and changed.
      if (const std::optional<NoteLine> line = SwatchLine(colour, text, look.Colors())) {
        DrawNoteLine(look, *line);
      } else {
        look.Glyphs(kLabelColor, kSwatchLabels[colour]);
        look.Value(text);
      }
      // After the swatch line, as far as the row has room for it.
      if (look.Screen().PrintPosition().column <= look.Screen().Columns()) {
        look.Text(ChangeMark(setup.draft, first + colour));
      }
      look.NewLine();
    }
    ProblemRows(setup, look, first, kColorFields.size(), 5);
    for (const ColorLetter& letter : kColorLetters) {
      look.Menu(letter.opening, letter.reply.text, letter.rest);
      look.NewLine();
    }
    look.Menu("(", "Q", ")uit to the main screen");
    look.NewLine();
    const std::string reply = AskForLetter(setup, look, "Enter letter to change:");
    if (kBack.Match(reply)) return;
    for (std::size_t colour = 0; colour < kColorLetters.size(); ++colour) {
      if (kColorLetters[colour].reply.Match(reply)) {
        // T stands at position 2 in kColorLetters, so it edits first + 2, "color.text". The break
        // leaves only the search; the page's loop goes on.
        EditField(setup, first + colour);
        break;
      }
    }
  }
}

}  // namespace kelvane
