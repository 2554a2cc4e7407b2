/*
 * Checks, byte for byte, what a TerminalEncoder sends for a screen request, given what it already
 * knows of the terminal. A case runs on an encoder of its own: `before` sets up the known cursor,
 * colours, scrolling region and modes, its bytes are thrown away, and the bytes that `request`
 * adds are compared whole. So a table row fixes the order of the sequences as well as their
 * choice, and it can only be read by first working out what `before` left known. The options at
 * the top stand for terminals that differ in colour form, glyph set and the way they erase or
 * leave the alternate screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/posix/terminal/TerminalEncoder.h"

namespace kelvane {
namespace {

// The options are filled in by position: 24-bit colours, glyph set, glyph routes, erasing in the
// current background, and mode 1047 clearing the normal screen. Fields left out keep their
// defaults; the erase cases below rely on the fourth being true by default.
constexpr TerminalEncoder::Options kSixteenColors{false, GlyphSet::kUtf8};
constexpr TerminalEncoder::Options kTrueColor{true, GlyphSet::kUtf8};
constexpr TerminalEncoder::Options kAscii{false, GlyphSet::kAscii};
constexpr TerminalEncoder::Options kCp437{false, GlyphSet::kCp437};
// TERM says linux, and the console's font is not known.
const TerminalEncoder::Options kCp437OnLinuxConsole{false, GlyphSet::kCp437,
                                                    RouteGlyphs(GlyphSet::kCp437, nullptr, true)};
// A terminal that erases in its own background (dvtm).
const TerminalEncoder::Options kNoBackColorErase{false, GlyphSet::kUtf8, {}, false};
// A terminal that clears its screen on mode 1047 where the normal one is shown
// (Eterm).
const TerminalEncoder::Options kNormalScreenByMode47{false, GlyphSet::kUtf8, {}, true, true};

using Step = std::function<void(TerminalEncoder&)>;
using NormalScreen = TerminalEncoder::NormalScreen;

// A glyph drawn at a position in an attribute.
Step Glyph(ScreenPosition at, std::uint8_t attribute = 0x07, std::uint8_t glyph = 'x') {
  // Captured by copy, since the step runs after Glyph has returned. The cell is local to the step,
  // so the span is good for the duration of WriteCells only.
  return [=](TerminalEncoder& encoder) {
    const Cell cell{glyph, attribute};
    encoder.WriteCells(at, std::span<const Cell>(&cell, 1));
  };
}

// Joins steps into one, run in order on the same encoder, so a later step meets the state an
// earlier one left. That is how a case first sets a scrolling region and then puts the cursor
// somewhere in it.
Step Steps(std::vector<Step> steps) {
  return [=](TerminalEncoder& encoder) {
    for (const Step& step : steps) step(encoder);
  };
}

// As `before`, this leaves cursor and colours unknown: the first glyph then needs an absolute
// position and a full colour statement that starts with a reset.
const Step kNothing = [](TerminalEncoder&) {};

// The name and the bytes are views, so a string built at run time, such as paintedRows below, must
// be declared ahead of the table and outlive it. A view made from a literal ends at its first NUL,
// so expected bytes given as literals can't hold one.
struct Case {
  std::string_view name;
  TerminalEncoder::Options options;
  // What the terminal was sent before; known to the encoder, not compared.
  Step before;
  // Its bytes are compared in full, including a clear it leaves pending.
  Step request;
  std::string_view bytes;
};

// A raw 80 by 25 terminal whose state is whatever `before` sent.
void RunCases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new encoder for each case, so that no cursor, colour or region knowledge leaks from one
    // table row into the next.
    TerminalEncoder encoder(c.options, {80, 25});
    // Raw means the terminal doesn't turn a line feed into CR LF, so "\n" goes straight down. It
    // is set ahead of `before`, which lets a case switch it off again.
    encoder.SetRaw(true);
    c.before(encoder);
    // Drops the bytes of `before` but not what the encoder learned from them.
    encoder.Take();
    c.request(encoder);
    // A clear is held back so that it can be joined with the next one: rows 1 to 24 and then row
    // 25 become a single erase of the screen. Without this call a request that ends in a clear
    // would be compared before its bytes are out.
    encoder.EmitPendingClear();
    EXPECT_EQ(encoder.Take(), c.bytes);
  }
}

// The shortest move depends on where the cursor stands, on the region's margins and on output
// post-processing. A line feed is ruled out on the region's last row, where it would scroll, and
// with post-processing on, where it would return the carriage too.
TEST(TerminalEncoder, MovesTheCursorWithTheShortestSequenceFromWhereItIsKnown) {
  // A glyph leaves the cursor one column to its right and the colours known, so most rows show a
  // bare move and the "x". After {5,9} the cursor is at {5,10}: {9,10} is four rows straight down,
  // "\x1b[4B", while {6,1} is "\r\n". Column 80 is the exception: the cursor stays on it, so
  // writing {5,80} again needs no move at all.
  const Case cases[] = {
      {"unknown: home", kSixteenColors, kNothing, Glyph({1, 1}), "\x1b[H\x1b[0;37;40mx"},
      {"unknown: CUP", kSixteenColors, kNothing, Glyph({12, 40}), "\x1b[12;40H\x1b[0;37;40mx"},
      {"unknown: column 1 needs no column", kSixteenColors, kNothing, Glyph({12, 1}),
       "\x1b[12H\x1b[0;37;40mx"},
      {"right after the last glyph", kSixteenColors, Glyph({5, 1}), Glyph({5, 2}), "x"},
      {"one cell forward", kSixteenColors, Glyph({5, 1}), Glyph({5, 3}), "\x1b[Cx"},
      {"back onto the glyph", kSixteenColors, Glyph({5, 4}), Glyph({5, 4}), "\bx"},
      {"start of the row", kSixteenColors, Glyph({5, 70}), Glyph({5, 1}), "\rx"},
      {"next line", kSixteenColors, Glyph({5, 9}), Glyph({6, 1}), "\r\nx"},
      {"straight down", kSixteenColors, Glyph({5, 9}), Glyph({6, 10}), "\nx"},
      {"down in the column", kSixteenColors, Glyph({5, 9}), Glyph({9, 10}), "\x1b[4Bx"},
      {"up in the column", kSixteenColors, Glyph({9, 9}), Glyph({5, 10}), "\x1b[4Ax"},
      {"last column keeps the cursor", kSixteenColors, Glyph({5, 80}), Glyph({5, 80}), "x"},
      {"no line feed on the region's last row", kSixteenColors,
       Steps({[](TerminalEncoder& e) { e.ScrollUp(1, 24, 0x07); }, Glyph({24, 1})}), Glyph({25, 1}),
       "\x1b[25Hx"},
      // Once the window has scrolled, rows 1 to 24 are the scrolling region:
      // cursor down stops at its bottom margin, so row 25 is reached by CUP,
      // and from there cursor up is exact again.
      {"not down across the region's bottom margin", kSixteenColors,
       Steps({[](TerminalEncoder& e) { e.ScrollUp(1, 24, 0x07); }, Glyph({23, 4})}), Glyph({25, 5}),
       "\x1b[25;5Hx"},
      {"up from below the region into it", kSixteenColors,
       Steps({[](TerminalEncoder& e) { e.ScrollUp(1, 24, 0x07); }, Glyph({25, 4})}), Glyph({23, 5}),
       "\x1b[2Ax"},
      {"not up across the region's top margin", kSixteenColors,
       Steps({[](TerminalEncoder& e) { e.ScrollUp(3, 24, 0x07); }, Glyph({5, 4})}), Glyph({2, 5}),
       "\x1b[2;5Hx"},
      {"down within the region", kSixteenColors,
       Steps({[](TerminalEncoder& e) { e.ScrollUp(1, 24, 0x07); }, Glyph({20, 4})}), Glyph({24, 5}),
       "\x1b[4Bx"},
      {"no line feed with output post-processing", kSixteenColors,
       Steps({[](TerminalEncoder& e) { e.SetRaw(false); }, Glyph({5, 9})}), Glyph({6, 1}),
       "\x1b[6Hx"},
      {"beyond the screen is dropped", kSixteenColors, kNothing, Glyph({26, 1}), ""},
      {"a report makes the cursor known", kSixteenColors,
       [](TerminalEncoder& e) {
         // A reported position serves as well as one the encoder reached itself: from {7,3} to
         // {7,5} is two columns forward, "\x1b[2C". The colours are still unknown, hence the reset
         // after it.
         e.NoteCursor(ScreenPosition{7, 3});
       },
       Glyph({7, 5}), "\x1b[2C\x1b[0;37;40mx"},
  };
  RunCases(cases);
}

// The low four bits of an attribute are the foreground, the next three the background, and the top
// bit is blink. Colour numbers count blue as 1 and red as 4, the reverse of the SGR order: 0x1E is
// foreground 14, sent as 93, on background 1, sent as 44.
TEST(TerminalEncoder, SetsColoursInEitherFormOnlyWhenTheAttributeChanges) {
  // Only the parts that differ are sent: 0x1F to 0x4F changes just the background, "\x1b[41m", and
  // 0x4F to 0xCF just adds blink. In 24-bit form a dark foreground after a bright one needs no
  // reset, as the colour is stated outright. Colour 6 is brown, 170;85;0, and not the dark yellow
  // 170;170;0. A request to state the colours anew is used up by the next glyph or clear, so the
  // glyph after that is a bare "x" again.
  const Case cases[] = {
      {"unknown pen: reset first", kSixteenColors, kNothing, Glyph({1, 1}, 0x1E),
       "\x1b[H\x1b[0;93;44mx"},
      {"unchanged", kSixteenColors, Glyph({1, 1}, 0x1E), Glyph({1, 2}, 0x1E), "x"},
      {"background only", kSixteenColors, Glyph({1, 1}, 0x1F), Glyph({1, 2}, 0x4F), "\x1b[41mx"},
      {"blink on", kSixteenColors, Glyph({1, 1}, 0x4F), Glyph({1, 2}, 0xCF), "\x1b[5mx"},
      {"blink off", kSixteenColors, Glyph({1, 1}, 0xCF), Glyph({1, 2}, 0x4F), "\x1b[25mx"},
      // A bright 16-colour foreground is bold too on the Linux console: a
      // dark one after it resets the pen and states everything, since Emacs's
      // terminal drops the background at SGR 22, which is never sent.
      {"dark after bright", kSixteenColors, Glyph({1, 1}, 0x0E), Glyph({1, 2}, 0x07),
       "\x1b[0;37;40mx"},
      {"dark after dark", kSixteenColors, Glyph({1, 1}, 0x01), Glyph({1, 2}, 0x07), "\x1b[37mx"},
      {"bright after dark", kSixteenColors, Glyph({1, 1}, 0x07), Glyph({1, 2}, 0x0F), "\x1b[97mx"},
      {"bright after bright", kSixteenColors, Glyph({1, 1}, 0x0E), Glyph({1, 2}, 0x09),
       "\x1b[94mx"},
      {"dark and blink after bright", kSixteenColors, Glyph({1, 1}, 0x4F), Glyph({1, 2}, 0x92),
       "\x1b[0;32;44;5mx"},
      {"24-bit, dark after bright", kTrueColor, Glyph({1, 1}, 0x0E), Glyph({1, 2}, 0x07),
       "\x1b[38;2;170;170;170mx"},
      {"24-bit, bright after dark", kTrueColor, Glyph({1, 1}, 0x07), Glyph({1, 2}, 0x0F),
       "\x1b[38;2;255;255;255mx"},
      {"24-bit, unknown pen", kTrueColor, kNothing, Glyph({1, 1}, 0x06),
       "\x1b[H\x1b[0;38;2;170;85;0;48;2;0;0;0mx"},
      {"24-bit, both colours", kTrueColor, Glyph({1, 1}, 0x06), Glyph({1, 2}, 0x78),
       "\x1b[38;2;85;85;85;48;2;170;170;170mx"},
      {"24-bit, blink on", kTrueColor, Glyph({1, 1}, 0x78), Glyph({1, 2}, 0xF9),
       "\x1b[38;2;85;85;255;5mx"},
      // At a prompt both colours are named, even where the terminal is known
      // to have them: it may have lost them.
      {"both named anew", kSixteenColors, Glyph({1, 1}, 0x1E),
       Steps({[](TerminalEncoder& e) { e.StateColorsAnew(); }, Glyph({1, 2}, 0x1E),
              Glyph({1, 3}, 0x1E)}),
       "\x1b[93;44mxx"},
      {"named anew once, by a clear", kSixteenColors, Glyph({1, 1}, 0x1E),
       Steps({[](TerminalEncoder& e) { e.StateColorsAnew(); },
              [](TerminalEncoder& e) { e.ClearRows(25, 25, 0x1E); }, Glyph({1, 2}, 0x1E)}),
       "\x1b[93;44m\x1b[25H\x1b[J\x1b[1;2Hx"},
      {"24-bit, blink off", kTrueColor, Glyph({1, 1}, 0xF9), Glyph({1, 2}, 0x1F),
       "\x1b[38;2;255;255;255;48;2;0;0;170;25mx"},
  };
  RunCases(cases);
}

TEST(TerminalEncoder, ErasesAndScrollsTheTextWindow) {
  // Rows are inclusive at both ends. The attribute 0x17 is foreground 7 on background 1,
  // "\x1b[37;44m" in the 16-colour form.
  const auto clear = [](int top, int bottom) {
    return [=](TerminalEncoder& e) { e.ClearRows(top, bottom, 0x17); };
  };
  const auto scroll = [](int top, int bottom) {
    return [=](TerminalEncoder& e) { e.ScrollUp(top, bottom, 0x17); };
  };
  // As wide as the encoder's 80 columns; the two must change together.
  const std::string blanks(80, ' ');
  // Rows 3 and 4 written out. Eighty blanks leave the cursor on the last column of the same row,
  // so CR LF is what brings it to the start of the next one.
  const std::string paintedRows = "\x1b[37;44m\x1b[3H" + blanks + "\r\n" + blanks;
  // The glyph at {24,1} left the cursor in column 2 of the bottom margin. The line feed scrolls
  // and keeps that column, so the carriage return must come before the blanks.
  const std::string paintedScroll = "\n\r" + blanks;
  // The erase is picked by the rows asked for. Rows 1 to 24 go to row 24, erase from the top of
  // the screen through the cursor, then the rest of that row; row 25 alone is erased to the end of
  // the screen. Setting the region homes the cursor, so the first scroll has to go to row 24
  // afterwards. From {10,5} the bottom margin is 14 rows down, "\x1b[14B". Unlike a clear, a
  // scroll names the colours only if they change. "\x1b" and "D" are separate literals because D
  // would be read as another hex digit.
  const Case cases[] = {
      // A terminal may have lost the colours before a clear (Emacs's terminal
      // at SGR 22, one attached to a serial line after the start never saw
      // them): a clear states both, also where they are known to be set.
      {"window and soft keys: one erase", kSixteenColors, Glyph({12, 5}, 0x17),
       Steps({clear(1, 24), clear(25, 25)}), "\x1b[37;44m\x1b[2J"},
      {"the window", kSixteenColors, Glyph({12, 5}, 0x17), clear(1, 24),
       "\x1b[37;44m\x1b[24H\x1b[1J\x1b[K"},
      {"the soft keys", kSixteenColors, Glyph({12, 5}, 0x17), clear(25, 25),
       "\x1b[37;44m\x1b[25H\x1b[J"},
      {"rows inside", kSixteenColors, Glyph({12, 5}, 0x17), clear(3, 4),
       "\x1b[37;44m\x1b[3H\x1b[2K\n\x1b[2K"},
      {"a new background, the foreground said too", kSixteenColors, Glyph({12, 5}, 0x47),
       clear(1, 24), "\x1b[37;44m\x1b[24H\x1b[1J\x1b[K"},
      {"24-bit, both colours said", kTrueColor, Glyph({12, 5}, 0x17),
       Steps({clear(1, 24), clear(25, 25)}), "\x1b[38;2;170;170;170;48;2;0;0;170m\x1b[2J"},
      {"one-row window is blanked", kSixteenColors, Glyph({12, 5}, 0x17), scroll(1, 1),
       "\x1b[H\x1b[1J\x1b[K"},
      // Without back colour erase the blanks are written, a row at a time.
      {"rows painted", kNoBackColorErase, Glyph({12, 5}, 0x17), clear(3, 4), paintedRows},
      {"the row a scroll brings in painted", kNoBackColorErase,
       Steps({scroll(1, 24), Glyph({24, 1}, 0x17)}), scroll(1, 24), paintedScroll},
      // Scrolling is a line feed at the bottom margin (the Linux console has no
      // SU), and the new row is erased in the window's colours (kitty brings
      // it in in its own).
      {"first scroll sets the region", kSixteenColors, Glyph({12, 5}, 0x17), scroll(1, 24),
       "\x1b[1;24r\x1b[24H\n\x1b[2K"},
      {"line feed on the last row", kSixteenColors, Steps({scroll(1, 24), Glyph({24, 1}, 0x17)}),
       scroll(1, 24), "\n\x1b[2K"},
      {"down to the last row first", kSixteenColors, Steps({scroll(1, 24), Glyph({10, 4}, 0x17)}),
       scroll(1, 24), "\x1b[14B\n\x1b[2K"},
      {"index with output post-processing", kSixteenColors,
       Steps({scroll(1, 24), [](TerminalEncoder& e) { e.SetRaw(false); }}), scroll(1, 24),
       "\x1b"
       "D\x1b[2K"},
      {"in the colours of the blank row", kSixteenColors,
       Steps({scroll(1, 24), Glyph({24, 1}, 0x1E)}), scroll(1, 24), "\x1b[0;37;44m\n\x1b[2K"},
  };
  RunCases(cases);
}

TEST(TerminalEncoder, ShowsHidesAndShapesTheCursor) {
  // Position and shape are given in one call, yet what is sent for them is decided separately, as
  // the cases show.
  const auto place = [](ScreenPosition at, CursorShape shape) {
    return [=](TerminalEncoder& e) { e.PlaceCursor(at, shape); };
  };
  // The glyph at {1,2} left the cursor at {1,3}, so one backspace brings it back. The shapes are
  // DECSCUSR numbers, 3 for a blinking underline and 1 for a blinking block. Changing the shape of
  // a visible cursor doesn't send the show sequence again, and a hidden cursor's position is
  // ignored. After Forget the position, the shape and the visibility are all stated anew.
  const Case cases[] = {
      {"normal", kSixteenColors, Glyph({1, 2}), place({1, 2}, CursorShape::kNormal),
       "\b\x1b[3 q\x1b[?25h"},
      {"unchanged", kSixteenColors, place({1, 2}, CursorShape::kNormal),
       place({1, 2}, CursorShape::kNormal), ""},
      {"insert", kSixteenColors, place({1, 2}, CursorShape::kNormal),
       place({1, 2}, CursorShape::kInsert), "\x1b[1 q"},
      {"hidden, not moved", kSixteenColors, place({1, 2}, CursorShape::kNormal),
       place({3, 2}, CursorShape::kHidden), "\x1b[?25l"},
      {"look forgotten after a command", kSixteenColors,
       Steps({place({1, 2}, CursorShape::kNormal), [](TerminalEncoder& e) { e.Forget(); }}),
       place({1, 2}, CursorShape::kNormal), "\x1b[1;2H\x1b[3 q\x1b[?25h"},
  };
  RunCases(cases);
}

TEST(TerminalEncoder, SetsItsModesAfterOthersHadTheTerminalAndGivesThemBackAtTheEnd) {
  // Rows 1 to 24 become the scrolling region, which TakeModes and GiveBack then have to undo.
  const Step scroll = [](TerminalEncoder& e) { e.ScrollUp(1, 24, 0x07); };
  const Step take = [](TerminalEncoder& e) { e.TakeModes(); };
  // Resetting the region with "\x1b[r" homes the cursor. Taking the modes makes use of that: {1,2}
  // is then one column forward, and the colours are still taken as known. Giving back has to place
  // the cursor after it instead.
  const Case cases[] = {
      {"take: insert, origin, mouse reports and bracketed paste off, normal cursor keys, the "
       "full region, the cursor home",
       kSixteenColors, Steps({scroll, Glyph({10, 4})}), Steps({take, Glyph({1, 2})}),
       "\x1b[4l\x1b[?6l"
       "\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?2004l"
       "\x1b[?1l"
       "\x1b[r\x1b[Cx"},
      {"the region set again at the next scroll", kSixteenColors, Steps({scroll, take}), scroll,
       "\x1b[1;24r\x1b[24H\n\x1b[2K"},
      // The colours go first, so that a terminal that erases on any of what
      // follows erases in its own colours.
      {"give back at the display cursor", kSixteenColors, Steps({scroll, Glyph({5, 1}, 0x1E)}),
       [](TerminalEncoder& e) {
         // Shape 0 asks for the terminal's own default cursor. The cursor is placed only after the
         // region and origin mode are reset, since both move it home.
         e.GiveBack(ScreenPosition{5, 4}, 0, NormalScreen::kShown, std::nullopt);
       },
       "\x1b[0m\x1b[?1l\x1b>\x1b[?2004l"
       "\x1b[r\x1b[?6l\x1b[4l\x1b[?7h\x1b[5;4H\x1b[0 q\x1b[?25h"},
      // Mode 47 where the terminal may show the alternate screen and clears
      // the normal one on 1047 (Eterm); 1047 elsewhere.
      {"give back the normal screen a command left", kSixteenColors,
       Steps({scroll, Glyph({5, 1}, 0x1E)}),
       [](TerminalEncoder& e) {
         // The command surely left the alternate screen up, so mode 1047 is reset, right after the
         // colours.
         e.GiveBack(ScreenPosition{5, 4}, 0, NormalScreen::kAlternateOn, std::nullopt);
       },
       "\x1b[0m\x1b[?1047l\x1b[?1l\x1b>\x1b[?2004l"
       "\x1b[r\x1b[?6l\x1b[4l\x1b[?7h\x1b[5;4H\x1b[0 q\x1b[?25h"},
      {"give back the normal screen a command may have left", kSixteenColors,
       Steps({scroll, Glyph({5, 1}, 0x1E)}),
       [](TerminalEncoder& e) {
         // Whether the alternate screen is up is not known, but these options name no terminal
         // that clears its normal screen on 1047, so the bytes are those of the case before.
         e.GiveBack(ScreenPosition{5, 4}, 0, NormalScreen::kAlternateMaybeOn, std::nullopt);
       },
       "\x1b[0m\x1b[?1047l\x1b[?1l\x1b>\x1b[?2004l"
       "\x1b[r\x1b[?6l\x1b[4l\x1b[?7h\x1b[5;4H\x1b[0 q\x1b[?25h"},
      {"on Eterm, the normal screen a command may have left", kNormalScreenByMode47,
       Steps({scroll, Glyph({5, 1}, 0x1E)}),
       [](TerminalEncoder& e) {
         // Here the normal screen may already be showing, and resetting 1047 would clear it: mode
         // 47 is used instead.
         e.GiveBack(ScreenPosition{5, 4}, 0, NormalScreen::kAlternateMaybeOn, std::nullopt);
       },
       "\x1b[0m\x1b[?47l\x1b[?1l\x1b>\x1b[?2004l"
       "\x1b[r\x1b[?6l\x1b[4l\x1b[?7h\x1b[5;4H\x1b[0 q\x1b[?25h"},
      {"on Eterm, the normal screen a command left", kNormalScreenByMode47,
       Steps({scroll, Glyph({5, 1}, 0x1E)}),
       [](TerminalEncoder& e) {
         // The same terminal with the alternate screen surely up: 1047 is used, since it only
         // harms where the normal screen is shown.
         e.GiveBack(ScreenPosition{5, 4}, 0, NormalScreen::kAlternateOn, std::nullopt);
       },
       "\x1b[0m\x1b[?1047l\x1b[?1l\x1b>\x1b[?2004l"
       "\x1b[r\x1b[?6l\x1b[4l\x1b[?7h\x1b[5;4H\x1b[0 q\x1b[?25h"},
      {"give back where a command left the cursor, in the shape found", kSixteenColors, kNothing,
       [](TerminalEncoder& e) {
         // Without a position the cursor has to stay where it is. It is saved with ESC 7 and
         // restored with ESC 8 around the region reset, and the origin mode reset, which would
         // home it too, is left out. The digits stand in literals of their own, as "\x1b7" would
         // be read as one hex escape.
         e.GiveBack(std::nullopt, 6, NormalScreen::kAlternateMaybeOn, std::nullopt);
       },
       "\x1b[0m\x1b[?1047l\x1b[?1l\x1b>\x1b[?2004l"
       "\x1b"
       "7\x1b[r\x1b"
       "8\x1b[4l\x1b[?7h\x1b[6 q\x1b[?25h"},
      // The soft-key line's row is blanked after the reset, so a terminal that
      // erases in the current background (back colour erase) leaves no bar of
      // the board's colour there.
      {"give back blanking the program's own row in the terminal's colours", kSixteenColors,
       Steps({scroll, Glyph({5, 1}, 0x1E)}),
       [](TerminalEncoder& e) {
         // Row 25 is blanked once region and modes are reset, and before the cursor goes to {5,4},
         // which would otherwise be left on row 25. With no position given, as in the next case,
         // the same row is left alone.
         e.GiveBack(ScreenPosition{5, 4}, 0, NormalScreen::kShown, 25);
       },
       "\x1b[0m\x1b[?1l\x1b>\x1b[?2004l"
       "\x1b[r\x1b[?6l\x1b[4l\x1b[?7h\x1b[25H\x1b[2K\x1b[5;4H\x1b[0 q\x1b[?25h"},
      {"no row blanked on a screen a command has", kSixteenColors, kNothing,
       [](TerminalEncoder& e) { e.GiveBack(std::nullopt, 0, NormalScreen::kShown, 25); },
       "\x1b[0m\x1b[?1l\x1b>\x1b[?2004l"
       "\x1b"
       "7\x1b[r\x1b"
       "8\x1b[4l\x1b[?7h\x1b[0 q\x1b[?25h"},
  };
  RunCases(cases);
}

TEST(TerminalEncoder, WritesCodePage437AsUtf8OrAsciiStandIns) {
  // `before` leaves the cursor at {1,2} and attribute 0x07 set, so the expected bytes are the
  // glyph alone. ESC % G and ESC % @ switch the terminal to UTF-8 and back around a single
  // character. Among the bytes tested from 0x80 up only 0x9B needs this; 0x80, 0x9F and 0xB0 go
  // out as themselves.
  const Case cases[] = {
      {"box corner in UTF-8", kSixteenColors, Glyph({1, 1}), Glyph({1, 2}, 0x07, 0xC9),
       "\xe2\x95\x94"},
      {"smiley in UTF-8", kSixteenColors, Glyph({1, 1}), Glyph({1, 2}, 0x07, 0x01), "\xe2\x98\xba"},
      {"NUL is a blank", kSixteenColors, Glyph({1, 1}), Glyph({1, 2}, 0x07, 0x00), " "},
      {"box corner in ASCII", kAscii, Glyph({1, 1}), Glyph({1, 2}, 0x07, 0xC9), "+"},
      {"smiley in ASCII", kAscii, Glyph({1, 1}), Glyph({1, 2}, 0x07, 0x01), "?"},
      {"cent sign as its byte", kCp437, Glyph({1, 1}), Glyph({1, 2}, 0x07, 0x9B), "\x9b"},
      {"cent sign where 0x9B is CSI", kCp437OnLinuxConsole, Glyph({1, 1}),
       Glyph({1, 2}, 0x07, 0x9B), "\x1b%G\xc2\xa2\x1b%@"},
      {"other bytes of the range where 0x9B is CSI", kCp437OnLinuxConsole, Glyph({1, 1}),
       Steps({Glyph({1, 2}, 0x07, 0x80), Glyph({1, 3}, 0x07, 0x9F), Glyph({1, 4}, 0x07, 0xB0)}),
       "\x80\x9f\xb0"},
      {"smiley as its stand-in in eight bits", kCp437OnLinuxConsole, Glyph({1, 1}),
       Glyph({1, 2}, 0x07, 0x01), "?"},
  };
  RunCases(cases);
}

TEST(TerminalEncoder, WritesEachGlyphByItsRoute) {
  // An entry left at its zero value defers to the glyph set, as the last case shows for 0xB1.
  GlyphRoutes routes = {};
  // In the eight-bit set the smiley would otherwise come out as "?".
  routes[0x01] = GlyphRoute::kUnicodeMoment;
  routes[0xB2] = GlyphRoute::kStandIn;
  const TerminalEncoder::Options inEightBits{false, GlyphSet::kCp437, routes};
  const TerminalEncoder::Options inUtf8{false, GlyphSet::kUtf8, routes};
  const Case cases[] = {
      {"smiley in a moment of UTF-8", inEightBits, Glyph({1, 1}), Glyph({1, 2}, 0x07, 0x01),
       "\x1b%G\xe2\x98\xba\x1b%@"},
      {"dark shade as its stand-in", inUtf8, Glyph({1, 1}), Glyph({1, 2}, 0x07, 0xB2), "#"},
      {"the rest as the glyph set says", inUtf8, Glyph({1, 1}), Glyph({1, 2}, 0x07, 0xB1),
       "\xe2\x96\x92"},
  };
  RunCases(cases);
}

}  // namespace
}  // namespace kelvane
