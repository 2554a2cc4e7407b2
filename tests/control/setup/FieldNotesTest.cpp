/*
 * Checks the notes shown beside a board field while a value is typed. FieldNotes takes the draft,
 * the field, the typed value, the colours and a clock, and returns lines made of coloured pieces:
 * first what the value does, where there is something to show, then what the check says of it. The
 * tests join the pieces to compare text and look at the pieces themselves for colour. The draft is
 * read from the board that the fixture provides, so the fixture must come first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "control/ColorEditorLook.h"
#include "control/setup/BoardFields.h"
#include "control/setup/FieldNotes.h"
#include "support/BoardFixture.h"
#include "support/HostFindingAllButMissing.h"

namespace kelvane {
namespace {

using testing::HostFindingAllButMissing;

// The board fixture's colours: prompt 14, input 15, text 7, border 1, background 1.
ColorSet FixtureColors() { return {14, 15, 7, 1, 1}; }

// A fixed clock makes the prompt line predictable: time, date and title joined by colons, as in
// 01:02:03:04-05-2027:Owl>.
const PromptClock kClock{"01:02:03", "04-05-2027"};

// Drops the colours and runs the pieces together, so a sentence can be found even where it spans
// several pieces.
std::string Joined(const NoteLine& line) {
  std::string text;
  for (const NotePiece& piece : line) text += piece.text;
  return text;
}

TEST(FieldNotes, SayWhatTheValueDoesThenWhatTheCheckSaysInItsColour) {
  const testing::BoardFixture board;
  FileChannels files;
  const BoardCheckHost host = HostFindingAllButMissing();
  const BoardDraft draft = BoardDraft::Read(files, host);
  // The first entry of a pair is the colour, the second a part of the line's text. The limits show
  // in the values: 130 characters against the 124 of a command line, and 40 against the colours 0
  // to 31.
  const struct {
    const char* key;
    std::string value;
    // What the lines say, each in the colour of its last piece.
    std::vector<std::pair<int, std::string>> lines;
  } cases[] = {
      {"utility.3", "echo ok", {{kFineColor, "--check finds nothing wrong with it"}}},
      {"utility.3",
       std::string(130, 'x'),
       {{kStopColor, "utility 3 is 130 characters, over the 124 of a command line"}}},
      {"utility.3",
       "missingtool /all",
       {{kWarningColor, "\"missingtool\", the program of utility 3, is not found on PATH"}}},
      {"utility.3", "C:\\UTIL\\ZIP.EXE", {{kWarningColor, "names the DOS drive C:"}}},
      {"color.text",
       "9",
       {{7, "Text Color:\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB 9, light blue"},
        {kFineColor, "--check finds nothing wrong with it"}}},
      {"color.text", "40", {{7, "Text Color: 40"}, {kStopColor, "outside the 0 to 31"}}},
      // A run reads it as 0, black, which the swatch shows; it is not written.
      {"color.text",
       "abc",
       {{7, "Text Color:\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB 0, black"},
        {kStopColor, "cannot be written so that a run reads it as typed"}}},
      {"title",
       "Owl",
       {{14, "The prompt: 01:02:03:04-05-2027:Owl>"},
        {kFineColor, "--check finds nothing wrong with it"}}},
      {"setting.1",
       "NO",
       {{7, "NO: the start runs the editor command first"},
        {kFineColor, "--check finds nothing wrong with it"}}},
      {"setting.1", "maybe", {{kStopColor, "neither YES nor NO"}}},
      {"setting.4",
       "OWL",
       {{15, "B runs first: go OWL"}, {kFineColor, "--check finds nothing wrong with it"}}},
      {"title", "Bad\x1A", {{14, "The prompt: "}, {kStopColor, "cannot be written"}}},
  };
  for (const auto& c : cases) {
    // The key alone would not tell the cases apart, since several share one field.
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    const std::vector<NoteLine> notes =
        FieldNotes(draft, *FindBoardField(c.key), c.value, FixtureColors(), kClock);
    // More lines than listed are allowed; the listed ones must be the first, in this order. The
    // assertion also keeps the indexing below within bounds.
    ASSERT_GE(notes.size(), c.lines.size());
    for (std::size_t index = 0; index < c.lines.size(); ++index) {
      EXPECT_NE(Joined(notes[index]).find(c.lines[index].second), std::string::npos)
          << Joined(notes[index]);
      // The last piece carries the verdict or the sentence's own colour. For color.text with 9 the
      // line ends in the text colour 7, although its swatch is drawn in another.
      EXPECT_EQ(notes[index].back().colour, c.lines[index].first);
    }
  }
}

TEST(FieldNotes, DrawTheSwatchInTheColourAsTheEditorDrawsIt) {
  const testing::BoardFixture board;
  FileChannels files;
  const BoardCheckHost host = HostFindingAllButMissing();
  const BoardDraft draft = BoardDraft::Read(files, host);
  // A background of 9 shows bright in its swatch, as in the colour editor.
  const std::vector<NoteLine> notes =
      FieldNotes(draft, *FindBoardField("color.background"), "9", FixtureColors(), kClock);
  ASSERT_FALSE(notes.empty());
  // The three pieces are the label, the swatch and what follows it; the exact count guards the two
  // index accesses below.
  ASSERT_EQ(notes.front().size(), 3u);
  EXPECT_EQ(notes.front()[0], (NotePiece{kLabelColor, "Back Ground Color:"}));
  EXPECT_EQ(notes.front()[1], (NotePiece{9, std::string(kSwatch)}));
  // A fraction goes to a whole colour, 7.5 to 8. From 32 on there is no colour to show, and 1e9
  // must give none as well.
  EXPECT_EQ(SwatchColor("7.5"), 8);
  EXPECT_EQ(SwatchColor("32"), std::nullopt);
  EXPECT_EQ(SwatchColor("1e9"), std::nullopt);
}

}  // namespace
}  // namespace kelvane
