#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/Termination.h"
#include "console/posix/signals/Signals.h"
#include "console/posix/terminal/PosixTerminal.h"
#include "harness/Cp437Glyphs.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using Options = PosixTerminal::Options;

constexpr Options kSixteenColors{false, GlyphSet::kUtf8};
constexpr Options kTrueColor{true, GlyphSet::kUtf8};
constexpr Options kAscii{false, GlyphSet::kAscii};
constexpr std::string_view kEndMark = "<end of output>";

std::vector<Cell> Cells(std::string_view text, std::uint8_t attribute = 0x07) {
  std::vector<Cell> cells;
  for (const char c : text) cells.push_back(Cell{static_cast<std::uint8_t>(c), attribute});
  return cells;
}

// Reads the terminal's side of the pty until `until` has arrived, at most 10 s.
std::string ReadUntil(int master, std::string_view until) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (got.find(until) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd readable{master, POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    char bytes[4096];
    const ssize_t count = read(master, bytes, sizeof bytes);
    if (count <= 0) break;
    got.append(bytes, static_cast<std::size_t>(count));
  }
  return got;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

struct Pty {
  int master = -1;
  int slave = -1;
  explicit Pty(winsize size = {25, 80, 0, 0}) {
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
    }
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

// A PosixTerminal on the program's side of a pty in raw mode, with the bytes it
// sends read back from the other side.
class PtyTerminal : public ::testing::Test {
 protected:
  void Start(Options options = kSixteenColors, winsize size = {25, 80, 0, 0}) {
    terminal.reset();
    pty = std::make_unique<Pty>(size);
    ASSERT_EQ(tcgetattr(pty->slave, &ownSettings), 0);
    terminal = PosixTerminal::OnDescriptor(pty->slave, options);
    ASSERT_NE(terminal, nullptr);
    terminal->EnterRawMode();
    terminal->Flush();
    ASSERT_EQ(Output(), "\x1b[?7l");
  }

  // Everything sent since the last call: an end mark written to the pty after
  // it shows where the terminal's output stops.
  std::string Output() {
    EXPECT_EQ(write(pty->slave, kEndMark.data(), kEndMark.size()),
              static_cast<ssize_t>(kEndMark.size()));
    std::string got = ReadUntil(pty->master, kEndMark);
    const std::size_t mark = got.find(kEndMark);
    EXPECT_NE(mark, std::string::npos) << "the end mark never arrived";
    return mark == std::string::npos ? got : got.substr(0, mark);
  }

  // Draws text at a position and flushes.
  std::string Draw(ScreenPosition at, std::string_view text, std::uint8_t attribute = 0x07) {
    const std::vector<Cell> cells = Cells(text, attribute);
    terminal->WriteCells(at, cells);
    terminal->Flush();
    return Output();
  }

  // Answers the next cursor query with `reply` from another thread; the
  // future holds what the terminal sent up to and including the query.
  std::future<std::string> AnswerQuery(std::string reply) {
    return AnswerQueries({std::move(reply)});
  }
  // Answers the next queries, one reply each, in turn; the future holds what
  // the terminal sent up to and including the last of them.
  std::future<std::string> AnswerQueries(std::vector<std::string> replies) {
    return std::async(std::launch::async, [this, replies] {
      std::string asked;
      for (const std::string& reply : replies) {
        asked += ReadUntil(pty->master, "\x1b[c");
        if (!reply.empty()) {
          EXPECT_EQ(write(pty->master, reply.data(), reply.size()),
                    static_cast<ssize_t>(reply.size()));
        }
      }
      return asked;
    });
  }

  // Waits until the program's side of the pty holds `count` unread bytes.
  void WaitForInput(int count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int waiting = 0;
    while (ioctl(pty->slave, FIONREAD, &waiting) == 0 && waiting < count &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(waiting, count);
  }

  // The terminal goes before the pty it writes to.
  std::unique_ptr<Pty> pty;
  termios ownSettings{};
  std::unique_ptr<PosixTerminal> terminal;
};

TEST_F(PtyTerminal, MovesTheCursorOnlyWhereTheNextCellIsNotWhereItStands) {
  Start();
  EXPECT_EQ(Draw({1, 1}, "AB"), "\x1b[H\x1b[0;37;40mAB");
  struct Case {
    ScreenPosition from;  // a glyph is written here, leaving the cursor after it
    ScreenPosition to;
    std::string_view move;
  };
  const Case cases[] = {
      {{5, 1}, {5, 2}, ""},               // right after the last glyph
      {{5, 1}, {5, 3}, "\x1b[C"},         // one cell forward
      {{5, 1}, {5, 9}, "\x1b[7C"},        // forward on the row
      {{5, 4}, {5, 4}, "\b"},             // back onto the glyph just written
      {{5, 70}, {5, 1}, "\r"},            // to the start of the row
      {{5, 70}, {5, 2}, "\r\x1b[C"},      // near the start: return, then forward
      {{5, 70}, {5, 40}, "\x1b[31D"},     // back on the row
      {{5, 9}, {6, 1}, "\r\n"},           // the next line
      {{5, 9}, {6, 10}, "\n"},            // straight down
      {{5, 9}, {9, 10}, "\x1b[4B"},       // further down in the same column
      {{9, 9}, {5, 10}, "\x1b[4A"},       // up in the same column
      {{5, 9}, {12, 40}, "\x1b[12;40H"},  // anywhere else
      {{5, 9}, {12, 1}, "\x1b[12H"},      // column 1 needs no column
      {{5, 9}, {1, 1}, "\x1b[H"},         // home
      {{25, 3}, {24, 9}, "\x1b[24;9H"},   // up a row and elsewhere
      {{5, 80}, {5, 80}, ""},             // autowrap off: the last column keeps the cursor
      {{5, 80}, {6, 1}, "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.from.row << "," << c.from.column << " to " << c.to.row << "," << c.to.column);
    Draw(c.from, "x");
    EXPECT_EQ(Draw(c.to, "y"), std::string(c.move) + "y");
  }
}

TEST_F(PtyTerminal, NeverMovesDownWithALineFeedOnTheScrollingRegionsLastRow) {
  Start();
  terminal->ScrollUp(1, 24, 0x07);
  terminal->Flush();
  EXPECT_EQ(Output(), "\x1b[0;37;40m\x1b[1;24r\x1b[24H\n\x1b[2K");
  Draw({24, 1}, "x");
  // A line feed here would scroll the window.
  EXPECT_EQ(Draw({25, 1}, "y"),
            "\x1b[25H"
            "y");
  Draw({23, 1}, "x");
  EXPECT_EQ(Draw({24, 1}, "y"),
            "\r\n"
            "y");
}

TEST_F(PtyTerminal, ChangesColoursOnlyWhenTheAttributeChanges) {
  Start();
  EXPECT_EQ(Draw({1, 1}, "a", 0x1E),
            "\x1b[H\x1b[0;93;44m"
            "a");
  struct Case {
    std::uint8_t attribute;
    std::string_view sgr;
  };
  const Case cases[] = {
      {0x1E, ""},                 // unchanged
      {0x1F, "\x1b[97m"},         // foreground only
      {0x4F, "\x1b[41m"},         // background only
      {0xCF, "\x1b[5m"},          // blink on, colours kept
      {0x4F, "\x1b[25m"},         // blink off
      {0x92, "\x1b[0;32;44;5m"},  // all three, a dark foreground after a bright one
      {0x07, "\x1b[37;40;25m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "attribute " << int{c.attribute});
    const std::vector<Cell> cells = Cells("b", c.attribute);
    terminal->WriteCells({1, 1}, cells);
    terminal->Flush();
    EXPECT_EQ(Output(), "\r" + std::string(c.sgr) + "b");
  }
}

TEST_F(PtyTerminal, GivesTheSixteenPcColoursTheirSgrNumbers) {
  // PC colour numbers are blue-green-red, SGR's red-green-blue.
  const int foregrounds[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int color = 0; color < 16; ++color) {
    SCOPED_TRACE(color);
    Start();
    const auto attribute = static_cast<std::uint8_t>(((color % 8) << 4) | color);
    const int background = foregrounds[color % 8] + 10;
    EXPECT_EQ(Draw({1, 1}, "x", attribute), "\x1b[H\x1b[0;" + std::to_string(foregrounds[color]) +
                                                ";" + std::to_string(background) + "mx");
  }
}

TEST_F(PtyTerminal, GivesTheExactRgbOfEachPcColourWithTrueColour) {
  Start(kTrueColor);
  EXPECT_EQ(Draw({1, 1}, "x", 0x06), "\x1b[H\x1b[0;38;2;170;85;0;48;2;0;0;0mx");
  EXPECT_EQ(Draw({1, 2}, "x", 0x78), "\x1b[38;2;85;85;85;48;2;170;170;170mx");
  EXPECT_EQ(Draw({1, 3}, "x", 0xF9), "\x1b[38;2;85;85;255;5mx");
  EXPECT_EQ(Draw({1, 4}, "x", 0x1F), "\x1b[38;2;255;255;255;48;2;0;0;170;25mx");
}

TEST_F(PtyTerminal, WritesEveryGlyphAsItsUnicodeCharacterInUtf8) {
  Start(kSixteenColors, {25, 255, 0, 0});
  for (int half = 0; half < 2; ++half) {
    std::vector<Cell> cells;
    for (int byte = half * 128; byte < half * 128 + 128; ++byte) {
      cells.push_back(Cell{static_cast<std::uint8_t>(byte), 0x07});
    }
    terminal->WriteCells({half + 1, 1}, cells);
    terminal->Flush();
    std::string glyphs = Output();
    const std::string_view before = half == 0 ? "\x1b[H\x1b[0;37;40m" : "\r\n";
    ASSERT_EQ(glyphs.substr(0, before.size()), before);
    glyphs.erase(0, before.size());
    // Decode the UTF-8 and compare with the independent table of the harness.
    std::size_t at = 0;
    for (int byte = half * 128; byte < half * 128 + 128; ++byte) {
      SCOPED_TRACE(byte);
      ASSERT_LT(at, glyphs.size());
      const auto lead = static_cast<unsigned char>(glyphs[at]);
      const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      char32_t character = length == 1 ? lead : lead & (0x7F >> length);
      for (std::size_t i = 1; i < length; ++i) {
        character = (character << 6) | (static_cast<unsigned char>(glyphs[at + i]) & 0x3F);
      }
      at += length;
      EXPECT_EQ(character, testing::Cp437Glyph(static_cast<std::uint8_t>(byte)));
      EXPECT_GE(character, U' ') << "a control character reached the terminal";
    }
    EXPECT_EQ(at, glyphs.size());
  }
}

TEST_F(PtyTerminal, WritesPrintableAsciiStandInsOutsideUtf8) {
  Start(kAscii, {25, 255, 0, 0});
  std::vector<Cell> cells;
  for (int byte = 0; byte < 255; ++byte) cells.push_back(Cell{static_cast<std::uint8_t>(byte)});
  terminal->WriteCells({1, 1}, cells);
  terminal->Flush();
  std::string glyphs = Output();
  const std::string_view before = "\x1b[H\x1b[0;37;40m";
  ASSERT_EQ(glyphs.substr(0, before.size()), before);
  glyphs.erase(0, before.size());
  ASSERT_EQ(glyphs.size(), 255u);
  for (const char c : glyphs) EXPECT_TRUE(c >= ' ' && c <= '~') << int{c};
  EXPECT_EQ(glyphs.substr(0x40, 26), "@ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(glyphs[0xDB], '#');
  EXPECT_EQ(glyphs[0xC4], '-');
  EXPECT_EQ(glyphs[0xBA], '|');
  EXPECT_EQ(glyphs[0xC9], '+');
  EXPECT_EQ(glyphs[0x82], 'e');
  EXPECT_EQ(glyphs[0x01], '?');
}

TEST_F(PtyTerminal, ErasesRowsWithTheFewestSequencesInTheirAttribute) {
  Start();
  struct Case {
    std::vector<std::pair<int, int>> clears;
    std::string_view bytes;
  };
  const Case cases[] = {
      // The window and then the soft-key line: one erase of the whole screen.
      {{{1, 24}, {25, 25}}, "\x1b[2J"},
      {{{1, 24}}, "\x1b[24H\x1b[1J\x1b[K"},
      {{{25, 25}}, "\x1b[25H\x1b[J"},
      {{{3, 4}}, "\x1b[3H\x1b[2K\n\x1b[2K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Draw({12, 5}, "x", 0x1E);
    for (const auto& [top, bottom] : c.clears) terminal->ClearRows(top, bottom, 0x17);
    terminal->Flush();
    EXPECT_EQ(Output(), "\x1b[0;37;44m" + std::string(c.bytes));
  }
}

TEST_F(PtyTerminal, ScrollsTheTextWindowAsTheTerminalsScrollingRegion) {
  Start();
  Draw({24, 1}, "x", 0x17);
  // The region is set when the first scroll needs it; that homes the cursor.
  terminal->ScrollUp(1, 24, 0x1E);
  terminal->Flush();
  EXPECT_EQ(Output(), "\x1b[93m\x1b[1;24r\x1b[24H\n\x1b[2K");
  Draw({24, 1}, "x", 0x1E);
  // On the region's last row a line feed scrolls.
  terminal->ScrollUp(1, 24, 0x1E);
  terminal->Flush();
  EXPECT_EQ(Output(), "\n\x1b[2K");
  // A window of one row is blanked instead.
  terminal->ScrollUp(1, 1, 0x1E);
  terminal->Flush();
  EXPECT_EQ(Output(), "\x1b[H\x1b[1J\x1b[K");
}

TEST_F(PtyTerminal, ShowsAndShapesTheCursorAtFlush) {
  Start();
  Draw({1, 1}, "abc");
  struct Case {
    ScreenPosition at;
    CursorShape shape;
    std::string_view bytes;
  };
  const Case cases[] = {
      {{1, 2}, CursorShape::kNormal, "\x1b[2D\x1b[3 q\x1b[?25h"},
      {{1, 2}, CursorShape::kNormal, ""},
      {{1, 2}, CursorShape::kInsert, "\x1b[1 q"},
      {{3, 2}, CursorShape::kHidden, "\x1b[?25l"},
      // A hidden cursor is not moved until it is shown again.
      {{1, 2}, CursorShape::kInsert, "\x1b[?25h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    terminal->SetCursor(c.at, c.shape);
    terminal->Flush();
    EXPECT_EQ(Output(), c.bytes);
  }
}

TEST_F(PtyTerminal, HandsTheTerminalOverWithItsOwnSettingsAndTakesItBack) {
  Start();
  termios inRaw{};
  tcgetattr(pty->slave, &inRaw);
  // Raw mode was entered in Start; the settings kept are those from before.
  EXPECT_EQ(inRaw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(inRaw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(inRaw.c_oflag & OPOST, 0u);

  terminal->ScrollUp(1, 24, 0x1E);
  Draw({5, 1}, "prompt>", 0x1E);
  terminal->SetCursor({5, 8}, CursorShape::kNormal);
  terminal->HandOver();
  EXPECT_EQ(Output(), "\x1b[r\x1b[?7h\x1b[5;8H\x1b[3 q\x1b[?25h");
  termios handedOver{};
  tcgetattr(pty->slave, &handedOver);
  EXPECT_TRUE(SameSettings(handedOver, ownSettings)) << "the command gets the terminal's own";

  std::future<std::string> asked = AnswerQuery("\x1b[7;3R\x1b[?62;22c");
  const std::optional<ScreenPosition> left = terminal->TakeBack();
  // The first query also asks for the cursor's shape and the kitty keyboard protocol.
  EXPECT_EQ(asked.get(), "\x1b[?7l\x1bP$q q\x1b\\\x1b[?u\x1b[6n\x1b[c")
      << "autowrap off and the query in one write";
  EXPECT_EQ(left, (ScreenPosition{7, 3}));
  termios takenBack{};
  tcgetattr(pty->slave, &takenBack);
  EXPECT_EQ(takenBack.c_lflag & ICANON, 0u);
  // Whatever the command left: insert and origin mode and mouse reports off
  // and the full screen as the region (which homes the cursor), the cursor
  // hidden, then colours sent afresh and the region set again.
  EXPECT_EQ(Draw({7, 3}, "x", 0x1E),
            "\x1b[4l\x1b[?6l"
            "\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?2004l"
            "\x1b[?1l"
            "\x1b[r\x1b[?25l\x1b[7;3H\x1b[0;93;44mx");
  terminal->ScrollUp(1, 24, 0x1E);
  terminal->Flush();
  EXPECT_EQ(Output(), "\x1b[1;24r\x1b[24H\n\x1b[2K");
}

// Keys typed while a command had the terminal wait as the command's settings
// queued them (cooked: an Enter as a line feed); taken back, they are the keys
// that were typed, in their order, an unfinished line included.
TEST_F(PtyTerminal, TakesBackKeysTypedWhileACommandRanAsTheyWereTyped) {
  struct Case {
    const char* name;
    tcflag_t commandInputModes;  // added to the terminal's own by the command
    std::string_view typed;
    std::string_view echoed;  // by the terminal's driver, once it has queued them
    std::string_view keys;
  };
  const Case cases[] = {
      {"an Enter queued as a line feed", 0, "0\r", "0\r\n", "0\r"},
      {"an unfinished line after it", 0, "1\rab", "1\r\nab", "1\rab"},
      {"CR and LF swapped by the command", INLCR, "\r\n", "\r\n^M", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    terminal->HandOver();
    Output();
    termios command = ownSettings;
    command.c_iflag |= c.commandInputModes;
    ASSERT_EQ(tcsetattr(pty->slave, TCSANOW, &command), 0);
    ASSERT_EQ(write(pty->master, c.typed.data(), c.typed.size()),
              static_cast<ssize_t>(c.typed.size()));
    const std::string echo = ReadUntil(pty->master, c.echoed);
    ASSERT_NE(echo.find(c.echoed), std::string::npos) << ::testing::PrintToString(echo);
    std::future<std::string> asked = AnswerQuery("\x1b[5;1R\x1b[?62c");
    terminal->TakeBack();
    asked.get();
    std::string keys;
    for (InputBytes::Result next = terminal->Next(100); next.status == InputBytes::Status::kByte;
         next = terminal->Next(100)) {
      keys += static_cast<char>(next.byte);
    }
    EXPECT_EQ(keys, c.keys);
  }
}

TEST_F(PtyTerminal, ReleaseGivesEverythingBackOnce) {
  struct Case {
    std::string_view name;
    std::optional<int> blankRow;
    bool duringCommand;
    std::string_view released;
  };
  // Nothing else had the terminal: the screen it shows is the one found. A
  // row to blank (the soft-key line) is erased after the colours are reset,
  // so in the terminal's own; not on a screen a command has.
  const Case cases[] = {
      {"no row blanked", std::nullopt, false,
       "\x1b[0m\x1b[?1l\x1b>\x1b[?2004l"
       "\x1b[r\x1b[?6l\x1b[4l\x1b[?7h\x1b[5;4H\x1b[0 q\x1b[?25h"},
      {"the soft-key row blanked in the terminal's colours", 25, false,
       "\x1b[0m\x1b[?1l\x1b>\x1b[?2004l"
       "\x1b[r\x1b[?6l\x1b[4l\x1b[?7h\x1b[25H\x1b[2K\x1b[5;4H\x1b[0 q\x1b[?25h"},
      {"nothing blanked while a command has the terminal", 25, true,
       "\x1b[0m\x1b[?1047l\x1b[?1l\x1b>\x1b[?2004l"
       "\x1b"
       "7\x1b[r\x1b"
       "8\x1b[4l\x1b[?7h\x1b[0 q\x1b[?25h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    terminal->ScrollUp(1, 24, 0x1E);
    Draw({5, 1}, "bye", 0x1E);
    terminal->SetCursor({5, 4}, CursorShape::kNormal);
    if (c.duringCommand) {
      terminal->HandOver();
      Output();
    }
    terminal->Release(c.blankRow);
    termios after{};
    ASSERT_EQ(tcgetattr(pty->slave, &after), 0);
    EXPECT_TRUE(SameSettings(after, ownSettings));
    EXPECT_EQ(Output(), c.released);
    terminal->Release(c.blankRow);
    terminal->Flush();
    EXPECT_EQ(Output(), "");
  }
}

// Some terminals (rxvt-unicode) clear the screen when told to show the normal
// screen buffer, also where it is shown already: the end tells them only where
// a command left the alternate one on, as the terminal says when the program
// takes it back, or may have left it, on a terminal that does not say. Which
// screen is shown is asked only of terminals known to answer (those that
// report a status string at the start, and rxvt-unicode by its TERM): others
// (zutty, cool-retro-term) print the question's last byte.
TEST_F(PtyTerminal, ReleaseGivesTheNormalScreenBackOnlyWhereACommandMayHaveLeftItOff) {
  constexpr std::string_view kPlace = "\x1b[1;1R\x1b[?62c";
  constexpr std::string_view kReported = "\x1bP1$r2 q\x1b\\";
  constexpr std::string_view kQuestion = "\x1b[?1047$p";
  struct Case {
    std::string_view name;
    // The first answer's status string: one with text makes the terminal
    // known to answer the screen question.
    std::string_view status;
    // rxvt-unicode, known by TERM, is asked in the first query.
    bool knownByTerm;
    std::string_view atStart;
    // What the terminal says of the alternate screen when taken back from a
    // command; nullopt: no command ran.
    std::optional<std::string_view> afterCommand;
    bool normalScreen;
  };
  const Case cases[] = {
      {"no command ran", kReported, false, "\x1b[?1047;2$y", std::nullopt, false},
      {"no command ran, on a terminal that does not say", kReported, false, "", std::nullopt,
       false},
      {"the command gave the normal screen back", kReported, false, "\x1b[?1047;2$y",
       "\x1b[?1047;2$y", false},
      {"the command left the alternate screen", kReported, false, "\x1b[?1047;2$y",
       "\x1b[?1047;1$y", true},
      {"a terminal that does not say", kReported, false, "", "", true},
      {"a terminal that does not know the mode", kReported, false, "\x1b[?1047;0$y",
       "\x1b[?1047;0$y", true},
      {"the alternate screen was on at the start", kReported, false, "\x1b[?1047;1$y",
       "\x1b[?1047;1$y", false},
      {"rxvt-unicode after a command that gave the normal screen back", "", true, "\x1b[?1047;2$y",
       "\x1b[?1047;2$y", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options = kSixteenColors;
    options.answersModes = c.knownByTerm;
    Start(options);
    std::future<std::string> asked =
        c.knownByTerm ? AnswerQuery(std::string(c.atStart) + std::string(kPlace))
                      : AnswerQueries({std::string(c.status) + std::string(kPlace),
                                       std::string(c.atStart) + std::string(kPlace)});
    terminal->QueryCursor();
    EXPECT_NE(asked.get().find(std::string(kQuestion) + "\x1b[6n"), std::string::npos);
    if (c.afterCommand) {
      terminal->HandOver();
      asked = AnswerQuery(std::string(*c.afterCommand) + std::string(kPlace));
      terminal->TakeBack();
      EXPECT_NE(asked.get().find(std::string(kQuestion) + "\x1b[6n"), std::string::npos)
          << "asked again";
    }
    EXPECT_EQ(terminal->Next(0).status, InputBytes::Status::kTimedOut) << "the answers are no keys";
    terminal->Flush();
    Output();
    terminal->Release(std::nullopt);
    const std::string released = Output();
    EXPECT_TRUE(released.starts_with("\x1b[0m")) << "colours reset before anything else";
    EXPECT_EQ(released.find("\x1b[?1047l") != std::string::npos, c.normalScreen)
        << ::testing::PrintToString(released);
  }
}

// zutty answers a status string request with the empty string of a request it
// does not know, and prints the final byte of a mode question: it is never
// asked one, neither at the start nor after a command, and the end gives it
// the normal screen back after a command, which it cannot say it left off.
TEST_F(PtyTerminal, AsksATerminalThatReportsNoStatusNothingItMayShowAsText) {
  for (const std::string_view status : {"\x1bP0$r\x1b\\", ""}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(status)));
    Start();
    std::string asked;
    std::future<std::string> answered =
        AnswerQuery(std::string(status) + "\x1b[1;1R\x1b[?64;1;9;15;21;22c");
    terminal->QueryCursor();
    asked += answered.get();
    terminal->HandOver();
    answered = AnswerQuery("\x1b[1;1R\x1b[?64;1;9;15;21;22c");
    terminal->TakeBack();
    asked += answered.get();
    terminal->Flush();
    asked += Output();
    EXPECT_EQ(asked.find("$p"), std::string::npos) << ::testing::PrintToString(asked);
    terminal->Release(std::nullopt);
    EXPECT_NE(Output().find("\x1b[?1047l"), std::string::npos);
  }
}

TEST_F(PtyTerminal, PreparesTheCrashRestoreAndAppliesItFromAHandler) {
  Start();
  const std::string expected =
      "\x1b"
      "7\x1b[r\x1b"
      "8\x1b[?7h\x1b[0m\x1b[0 q\x1b[?25h";
  EXPECT_EQ(terminal->CrashRestoreBytes(), expected);
  terminal->RestoreSettingsFromSignalHandler();
  termios restored{};
  tcgetattr(pty->slave, &restored);
  EXPECT_TRUE(SameSettings(restored, ownSettings));
  EXPECT_EQ(Output(), expected);
}

TEST_F(PtyTerminal, TakesTheCursorPositionFromTheAnswerAndKeepsKeysTypedMeanwhile) {
  struct Case {
    std::string_view reply;
    ScreenPosition position;
    std::string_view typed;
  };
  const Case cases[] = {
      {"\x1b[12;34R\x1b[?62;22c", {12, 34}, ""},
      {"ab\x1b[3;4Rc\x1b[?1;2c", {3, 4}, "abc"},
      // A key that looks like a position report (Shift-F3) before the answer.
      {"\x1b[1;2R\x1b[5;6R\x1b[?6c", {5, 6}, "\x1b[1;2R"},
      {"\x1b[A\x1b[9;80R\x1b[?62c\x1b[B", {9, 80}, "\x1b[A\x1b[B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Start();
    std::future<std::string> asked = AnswerQuery(std::string(c.reply));
    EXPECT_EQ(terminal->QueryCursor(), c.position);
    EXPECT_EQ(asked.get(), "\x1bP$q q\x1b\\\x1b[?u\x1b[6n\x1b[c");
    std::string typed;
    for (InputBytes::Result next = terminal->Next(100); next.status == InputBytes::Status::kByte;
         next = terminal->Next(100)) {
      typed += static_cast<char>(next.byte);
    }
    EXPECT_EQ(typed, c.typed);
  }
}

// Where COLORTERM says nothing the start-up query asks whether a 24-bit colour
// reads back; it also asks the cursor's shape, which the end and the crash
// restore give back.
TEST_F(PtyTerminal, TakesTrueColourAndTheCursorShapeFromTheStartUpAnswers) {
  struct Case {
    std::string_view name;
    std::string reply;
    std::string_view firstColour;
    std::string_view shape;
  };
  const Case cases[] = {
      {"xterm", "\x1bP1$r0;38:2::1:2:3m\x1b\\\x1bP1$r6 q\x1b\\\x1b[2;2R\x1b[?64;1c",
       "\x1b[0;38;2;255;255;85;48;2;0;0;170m", "\x1b[6 q"},
      {"a terminal without DECRQSS", "\x1b[2;2R\x1b[?1;2c", "\x1b[0;93;44m", "\x1b[0 q"},
      {"16 colours read back", "\x1bP1$r0;37m\x1b\\\x1bP1$r2 q\x1b\\\x1b[2;2R\x1b[?6c",
       "\x1b[0;93;44m", "\x1b[2 q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(Options{std::nullopt, GlyphSet::kUtf8});
    // A terminal that reports status strings is then asked which screen it shows.
    const bool reportsStatus = c.reply.starts_with("\x1bP");
    std::future<std::string> asked =
        reportsStatus ? AnswerQueries({c.reply, "\x1b[?1047;2$y\x1b[2;2R\x1b[?64;1c"})
                      : AnswerQuery(c.reply);
    EXPECT_EQ(terminal->QueryCursor(), (ScreenPosition{2, 2}));
    EXPECT_EQ(asked.get(),
              "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m\x1bP$q q\x1b\\\x1b[?u\x1b[6n\x1b[c" +
                  std::string(reportsStatus ? "\x1b[?1047$p\x1b[6n\x1b[c" : ""));
    EXPECT_EQ(Draw({2, 2}, "x", 0x1E),
              "\x1b[4l\x1b[?6l"
              "\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?2004l"
              "\x1b[?1l"
              "\x1b[r\n\x1b[C" +
                  std::string(c.firstColour) + "x");
    EXPECT_EQ(terminal->CrashRestoreBytes(),
              "\x1b"
              "7\x1b[r\x1b"
              "8\x1b[?7h\x1b[0m" +
                  std::string(c.shape) + "\x1b[?25h");
    terminal->Release(std::nullopt);
    EXPECT_TRUE(Output().ends_with(std::string(c.shape) + "\x1b[?25h"));
  }
}

TEST_F(PtyTerminal, PushesTheKittyKeyFlagsWhileItOwnsATerminalThatHasTheProtocol) {
  Start();
  std::future<std::string> asked = AnswerQuery("a\x1b[?0u\x1b[3;4R\x1b[?62c");
  EXPECT_EQ(terminal->QueryCursor(), (ScreenPosition{3, 4}));
  asked.get();
  EXPECT_TRUE(terminal->HasKeyProtocol());
  EXPECT_EQ(terminal->Next(0).byte, 'a') << "a key typed meanwhile stays";
  EXPECT_EQ(terminal->Next(0).status, InputBytes::Status::kTimedOut) << "the answer is no key";
  terminal->Flush();
  EXPECT_EQ(Output(),
            "\x1b[>1u\x1b[4l\x1b[?6l"
            "\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?2004l"
            "\x1b[?1l"
            "\x1b[r");

  terminal->SetCursor({3, 4}, CursorShape::kNormal);
  terminal->HandOver();
  EXPECT_EQ(Output(), "\x1b[?7h\x1b[3;4H\x1b[3 q\x1b[?25h\x1b[<u") << "popped for the command";
  asked = AnswerQuery("\x1b[5;1R\x1b[?62c");
  terminal->TakeBack();
  EXPECT_EQ(asked.get(), "\x1b[?7l\x1b[>1u\x1b[6n\x1b[c") << "pushed again with the query";
  terminal->Flush();
  Output();
  terminal->RestoreSettingsFromSignalHandler();
  EXPECT_EQ(Output(), terminal->CrashRestoreBytes() + "\x1b[<u") << "the crash restore pops too";
}

TEST_F(PtyTerminal, ReleasePopsTheKittyKeyFlagsAndATerminalWithoutThemGetsNone) {
  for (const bool protocol : {true, false}) {
    SCOPED_TRACE(protocol ? "with the protocol" : "without it");
    Start();
    std::future<std::string> asked =
        AnswerQuery(protocol ? "\x1b[?1u\x1b[1;1R\x1b[?62c" : "\x1b[1;1R\x1b[?62c");
    terminal->QueryCursor();
    asked.get();
    EXPECT_EQ(terminal->HasKeyProtocol(), protocol);
    terminal->HandOver();
    asked = AnswerQuery("\x1b[1;1R\x1b[?62c");
    terminal->TakeBack();
    const std::string handedAndTaken = asked.get();
    EXPECT_EQ(handedAndTaken.find("\x1b[?u"), std::string::npos) << "asked only once";
    EXPECT_EQ(handedAndTaken.find("\x1b[<u") != std::string::npos, protocol);
    EXPECT_EQ(handedAndTaken.find("\x1b[>1u") != std::string::npos, protocol);
    terminal->Release(std::nullopt);
    const std::string released = Output();
    EXPECT_EQ(released.ends_with("\x1b[<u"), protocol) << ::testing::PrintToString(released);
  }
}

TEST_F(PtyTerminal, TheInputSignalGoesOffAtReleaseAndWithTheCrashRestore) {
  InstallSignalHandlers();
  const auto signalOn = [this] { return (fcntl(pty->slave, F_GETFL) & O_ASYNC) != 0; };
  Start();
  terminal->SetInputSignal(true);
  EXPECT_TRUE(signalOn());
  terminal->RestoreSettingsFromSignalHandler();
  EXPECT_FALSE(signalOn());
  Start();
  terminal->SetInputSignal(true);
  terminal->Release(std::nullopt);
  EXPECT_FALSE(signalOn()) << "no SIGIO for whoever has the terminal next";
}

TEST_F(PtyTerminal, AsksATerminalThatCannotTellTheCursorOnlyOnce) {
  struct Case {
    std::string_view name;
    std::string reply;
  };
  const Case cases[] = {{"silent", ""}, {"DA1 only", "\x1b[?1;2c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    std::future<std::string> asked = AnswerQuery(c.reply);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(terminal->QueryCursor(), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    asked.get();
    EXPECT_EQ(terminal->Next(0).status, InputBytes::Status::kTimedOut)
        << "the answer must not be left as keys";
    // The last known position stands: where the program last put the cursor.
    Draw({4, 1}, "x");
    terminal->SetCursor({4, 2}, CursorShape::kNormal);
    terminal->HandOver();
    Output();
    const auto again = std::chrono::steady_clock::now();
    EXPECT_EQ(terminal->TakeBack(), (ScreenPosition{4, 2}));
    EXPECT_LT(std::chrono::steady_clock::now() - again, 500ms) << "asked again";
    terminal->Flush();
    EXPECT_EQ(Output(),
              "\x1b[?7l\x1b[4l\x1b[?6l"
              "\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?2004l"
              "\x1b[?1l"
              "\x1b[r\x1b[?25l")
        << "no query written";
  }
}

TEST_F(PtyTerminal, DropsAnAnswerThatComesAfterTheWaitFromTheKeys) {
  Start();
  std::future<std::string> asked = AnswerQuery("");
  EXPECT_EQ(terminal->QueryCursor(), std::nullopt);
  asked.get();
  const std::string_view late = "k\x1b[5;5R\x1b[?62;22cz";
  ASSERT_EQ(write(pty->master, late.data(), late.size()), static_cast<ssize_t>(late.size()));
  WaitForInput(static_cast<int>(late.size()));
  EXPECT_EQ(terminal->Next(5000).byte, 'k');
  EXPECT_EQ(terminal->Next(5000).byte, 'z');
  EXPECT_EQ(terminal->Next(0).status, InputBytes::Status::kTimedOut);
  // Once the answer is in, a key that looks like a position report is a key.
  ASSERT_EQ(write(pty->master, "\x1b[1;2R", 6), 6);
  std::string typed;
  for (int i = 0; i < 6; ++i) typed += static_cast<char>(terminal->Next(5000).byte);
  EXPECT_EQ(typed, "\x1b[1;2R");
}

TEST_F(PtyTerminal, ReleaseTakesInAnAnswerThatCameAfterTheWait) {
  Start();
  std::future<std::string> asked = AnswerQuery("");
  EXPECT_EQ(terminal->QueryCursor(), std::nullopt);
  asked.get();
  const std::string_view late = "\x1b[5;5R\x1b[?62;22c";
  ASSERT_EQ(write(pty->master, late.data(), late.size()), static_cast<ssize_t>(late.size()));
  WaitForInput(static_cast<int>(late.size()));
  terminal->Release(std::nullopt);
  // Left unread it would be echoed by the terminal's own settings and read by
  // whatever runs on the terminal next.
  int waiting = -1;
  ASSERT_EQ(ioctl(pty->slave, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 0);
}

TEST_F(PtyTerminal, ReadsKeyBytesAndTimesOut) {
  Start();
  ASSERT_EQ(write(pty->master, "q\x1b[A", 4), 4);
  std::string got;
  for (int i = 0; i < 4; ++i) {
    const InputBytes::Result next = terminal->Next(5000);
    ASSERT_EQ(next.status, InputBytes::Status::kByte);
    got += static_cast<char>(next.byte);
  }
  EXPECT_EQ(got, "q\x1b[A");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal->Next(50).status, InputBytes::Status::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

  // Discard drops what was read ahead and what still waits in the terminal.
  ASSERT_EQ(write(pty->master, "typed ahead", 11), 11);
  WaitForInput(11);
  ASSERT_EQ(terminal->Next(5000).byte, 't');
  ASSERT_EQ(write(pty->master, "more", 4), 4);
  WaitForInput(4);
  terminal->Discard();
  EXPECT_EQ(terminal->Next(50).status, InputBytes::Status::kTimedOut);
}

TEST_F(PtyTerminal, EndsAWaitForABreakOrResizeWithoutTakingTheirNotes) {
  InstallSignalHandlers();
  Start();
  raise(SIGINT);
  EXPECT_EQ(terminal->Next(-1).status, InputBytes::Status::kTimedOut);
  EXPECT_TRUE(TakeBreakRequest()) << "the keyboard takes the break, not the byte reader";

  terminal->ScrollUp(1, 24, 0x07);
  terminal->Flush();
  Output();
  winsize bigger{30, 100, 0, 0};
  ASSERT_EQ(ioctl(pty->master, TIOCSWINSZ, &bigger), 0);
  raise(SIGWINCH);
  EXPECT_EQ(terminal->Next(-1).status, InputBytes::Status::kTimedOut);
  // Where the resize left the cursor is asked before the region is reset,
  // which would home it.
  std::future<std::string> asked = AnswerQuery("\x1b[24;1R\x1b[?62c");
  const std::optional<TerminalChange> change = terminal->TakeChange();
  EXPECT_EQ(asked.get(), "\x1bP$q q\x1b\\\x1b[?u\x1b[6n\x1b[c");
  EXPECT_EQ(change,
            (TerminalChange{{100, 30}, false, ScreenPosition{24, 1}, ScreenPosition{24, 1}}));
  EXPECT_EQ(terminal->TakeChange(), std::nullopt);
  terminal->Flush();
  EXPECT_EQ(Output(), "\x1b[r") << "the region is set again when a scroll needs it";
}

TEST_F(PtyTerminal, TakesTheSizeFromTheTerminalWithinLimits) {
  struct Case {
    winsize found;
    ScreenSize size;
  };
  const Case cases[] = {
      {{25, 80, 0, 0}, {80, 25}},     {{50, 132, 0, 0}, {132, 50}}, {{0, 0, 0, 0}, {80, 25}},
      {{300, 400, 0, 0}, {255, 255}}, {{1, 40, 0, 0}, {40, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.found.ws_col << "x" << c.found.ws_row);
    Start(kSixteenColors, c.found);
    EXPECT_EQ(terminal->Size(), c.size);
  }
  // Drawing beyond the edge of a one-row terminal is dropped, not piled up.
  EXPECT_EQ(Draw({2, 1}, "soft keys"), "");
  EXPECT_EQ(Draw({1, 39}, "abc"),
            "\x1b[1;39H\x1b[0;37;40m"
            "ab");
}

TEST_F(PtyTerminal, TakesTheEraseCharacterFromTheTerminalsSettings) {
  pty = std::make_unique<Pty>();
  termios settings{};
  tcgetattr(pty->slave, &settings);
  settings.c_cc[VERASE] = 8;
  tcsetattr(pty->slave, TCSANOW, &settings);
  terminal = PosixTerminal::OnDescriptor(pty->slave, kSixteenColors);
  ASSERT_NE(terminal, nullptr);
  terminal->EnterRawMode();
  EXPECT_EQ(terminal->EraseCharacter(), 8);
}

// Emacs's terminal sends for the plain arrows what PuTTY sends for Ctrl with
// them; TERM tells them apart.
TEST_F(PtyTerminal, ReadsTheKeysInTheDialectThatTermNames) {
  struct Case {
    const char* term;
    SequenceDialect sequences;
  };
  const Case cases[] = {
      {"xterm-256color", SequenceDialect::kCommon},
      {"eterm-color", SequenceDialect::kEmacsTerm},
      {"eterm", SequenceDialect::kEmacsTerm},
      {nullptr, SequenceDialect::kCommon},
  };
  const char* saved = std::getenv("TERM");
  const std::string before = saved != nullptr ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term != nullptr ? c.term : "TERM unset");
    if (c.term != nullptr) {
      setenv("TERM", c.term, 1);
    } else {
      unsetenv("TERM");
    }
    pty = std::make_unique<Pty>();
    terminal = PosixTerminal::OnDescriptor(pty->slave, Options::FromEnvironment());
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->Dialect().sequences, c.sequences);
  }
  if (saved != nullptr) {
    setenv("TERM", before.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

// vim's and neovim's terminals answer the 24-bit colour question as if they
// took it and show the default colours: inside them the 16 colours, whatever
// COLORTERM (the outer terminal's) says.
TEST(PosixTerminalOptions, TakesSixteenColoursInsideTheTerminalsOfVimAndNeovim) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;
    std::optional<bool> trueColor;
  };
  const Case cases[] = {
      {"nothing said: asked", {}, std::nullopt},
      {"COLORTERM", {{"COLORTERM", "truecolor"}}, true},
      {"vim", {{"COLORTERM", "truecolor"}, {"VIM_TERMINAL", "900"}}, false},
      {"neovim", {{"NVIM", "/run/user/0/nvim.1.0"}}, false},
      {"neovim 0.7", {{"NVIM_LISTEN_ADDRESS", "/tmp/nvimX/0"}}, false},
      {"set but empty", {{"VIM_TERMINAL", ""}}, std::nullopt},
  };
  const char* kVariables[] = {"COLORTERM", "VIM_TERMINAL", "NVIM", "NVIM_LISTEN_ADDRESS"};
  std::vector<std::optional<std::string>> saved;
  for (const char* variable : kVariables) {
    const char* value = std::getenv(variable);
    saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* variable : kVariables) unsetenv(variable);
    for (const auto& [variable, value] : c.environment) setenv(variable, value, 1);
    EXPECT_EQ(Options::FromEnvironment().trueColor, c.trueColor);
  }
  for (std::size_t index = 0; index < saved.size(); ++index) {
    if (saved[index]) {
      setenv(kVariables[index], saved[index]->c_str(), 1);
    } else {
      unsetenv(kVariables[index]);
    }
  }
}

// Runs a check in a child process (a noted termination marks the whole
// process) on a terminal whose other side has been closed; the child's exit
// status is the check's result.
int HangUpCheck(const std::function<int(PosixTerminal&)>& check) {
  const pid_t child = fork();
  if (child == 0) {
    Pty pty;
    auto terminal = PosixTerminal::OnDescriptor(pty.slave, kSixteenColors);
    if (terminal == nullptr) _exit(100);
    terminal->EnterRawMode();
    close(pty.master);
    pty.master = -1;
    _exit(check(*terminal));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0 when a wait for input ends with a termination by SIGHUP.
int EndsWithSighup(PosixTerminal& terminal) {
  try {
    terminal.Next(-1);
  } catch (const TerminationRequested& termination) {
    return termination.signalNumber == SIGHUP && PendingTerminationSignal() == SIGHUP ? 0 : 1;
  }
  return 2;
}

TEST(PosixTerminalHangUp, EndOfFileOnTheTerminalIsATerminationBySighup) {
  EXPECT_EQ(HangUpCheck(EndsWithSighup), 0);
}

TEST(PosixTerminalHangUp, AFailedWriteStopsOutputAndIsATerminationBySighup) {
  EXPECT_EQ(HangUpCheck([](PosixTerminal& terminal) {
              const std::vector<Cell> cells = Cells("lost");
              terminal.WriteCells({1, 1}, cells);
              terminal.Flush();
              if (PendingTerminationSignal() != SIGHUP) return 3;
              terminal.WriteCells({1, 1}, cells);
              terminal.Flush();
              terminal.Release(std::nullopt);
              return EndsWithSighup(terminal);
            }),
            0);
}

}  // namespace
}  // namespace kelvane
