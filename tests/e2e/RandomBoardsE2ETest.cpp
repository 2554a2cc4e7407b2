// kelvane --check against a real run on random boards: for each board the
// check's verdict (whether and where a run stops, with which status and
// error, on which line) is compared with what kelvane does on it, once with
// "q" alone and once with every kind of command typed.
//
// The boards start from a sound one and are broken at random, file by file:
// missing, empty or oddly spelled files, every line-end style, Ctrl-Z marks,
// NULs, quotes and commas in odd places, bytes 0x80-0xFF, numbers in their
// text forms and some invalid ones, colours out of range, long lines, a link
// to /dev/null, an interpreter that cannot be started.
//
// KELVANE_RANDOM_BOARDS (how many, default 200) and KELVANE_RANDOM_SEED
// (default 1) run it longer, or on other boards, by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/BoardFixture.h"
#include "support/RandomBoardBases.h"
#include "support/RunRedirected.h"

namespace kelvane::testing {
namespace {

int FromEnvironment(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : otherwise;
}

// What the screen does with a colour: error 6 when its nearest integer (ties
// to even) does not fit 16 bits, 5 when it is outside 0 to highest, else 0.
int ColorStop(float value, int highest) {
  const float rounded = std::nearbyint(value);
  if (rounded < -32768.0f || rounded > 32767.0f) return 6;
  return rounded < 0 || rounded > static_cast<float>(highest) ? 5 : 0;
}

constexpr const char* kFileNames[] = {"extfiles.cnf", "kelvane.cnf", "COLORS.CHG", "UTILS.CNF"};
enum BoardFile { kUtilityList, kSettings, kColors, kTitle };

// One random board, and what its maker knows of it: for the settings and the
// colours, whether field k stands alone on line k + 1.
struct RandomBoard {
  std::string contents[4];
  std::string spelledAs[4] = {kFileNames[0], kFileNames[1], kFileNames[2], kFileNames[3]};
  bool missing[4] = {};
  bool devNull[4] = {};
  std::string comspec;  // "" for the board's recording interpreter
  bool settingsOnePerLine = true;
  int settingsCount = 7;
  bool colorsOnePerLine = true;
  std::vector<ColorText> colors;
};

class BoardMaker {
 public:
  explicit BoardMaker(unsigned seed) : random(seed) {}

  RandomBoard Make() {
    RandomBoard board;
    std::vector<std::string> utilities;
    for (int count = Pick(12); count > 0; --count) utilities.push_back(Utility());
    bool ignored = true;
    board.contents[kUtilityList] = Joined(utilities, ignored);
    board.contents[kSettings] = Settings(board);
    board.contents[kColors] = Colors(board);
    board.contents[kTitle] = Title();
    for (int file = 0; file < 4; ++file) FileLevel(board, file);
    if (Chance(8)) board.comspec = Chance(2) ? "/nonexistent/sh" : "nosuchcmd";
    return board;
  }

 private:
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
  bool Chance(int oneIn) { return Pick(oneIn) == 0; }
  template <typename T, std::size_t N>
  const T& OneOf(const T (&items)[N]) {
    return items[static_cast<std::size_t>(Pick(static_cast<int>(N)))];
  }

  std::string Utility() {
    return OneOf(kUtilityBases);
  }

  // Lines, each with a line end in one style for the file or mixed, the last
  // one sometimes without; onePerLine is cleared where a style runs fields
  // together (LF alone) or apart (CR CR LF).
  std::string Joined(const std::vector<std::string>& lines, bool& onePerLine) {
    // Mostly CR LF, so that most boards get to their prompt.
    static const std::string kEnds[] = {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n",
                                        "\r\n", "\r\n", "\r\n", "\r\n", "\r\n",
                                        "\r\n", "\r\n", "\n",   "\r",   "\r\r\n"};
    const bool mixed = Chance(16);
    std::string end = OneOf(kEnds);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (mixed) end = OneOf(kEnds);
      if (end == "\n" || end == "\r\r\n") onePerLine = false;
      text += lines[i];
      // A last line may lack its end, unless it is empty: then it is no line.
      if (i + 1 < lines.size() || lines[i].empty() || !Chance(10)) text += end;
    }
    return text;
  }

  std::string Settings(RandomBoard& board) {
    std::vector<std::string> lines{OneOf(kColorSwitchBases),  "COM1", "38400",
                                   OneOf(kBbsArgumentBases), "ANSI", OneOf(kCommandBases),
                                   OneOf(kCommandBases)};
    for (const std::string& line : lines) {
      if (line.find(',') != std::string::npos && line.front() != '"') {
        board.settingsOnePerLine = false;
      }
    }
    if (Chance(12)) {
      board.settingsCount = Pick(7);
      lines.resize(static_cast<std::size_t>(board.settingsCount));
    }
    return Joined(lines, board.settingsOnePerLine);
  }

  std::string Colors(RandomBoard& board) {
    const int count = Chance(20) ? Pick(5) : 5;
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
      // Mostly colours that a run takes, so that the later files are reached.
      const ColorText& colour =
          Chance(10) ? OneOf(kColorTexts)
                     : kColorTexts[static_cast<std::size_t>(Pick(static_cast<int>(kSoundColors)))];
      board.colors.push_back(colour);
      lines.push_back(colour.text);
    }
    std::string text = Joined(lines, board.colorsOnePerLine);
    // Blanks before the first number keep it on line 1, however many there are.
    if (count > 0 && Chance(40)) text = std::string(1'100'000, ' ') + text;
    return text;
  }

  std::string Title() {
    return OneOf(kTitleFileBases);
  }

  void FileLevel(RandomBoard& board, int file) {
    switch (Pick(80)) {
      case 0:
        board.missing[file] = true;
        break;
      case 1:
        board.devNull[file] = true;
        if (file == kSettings) board.settingsCount = 0;
        if (file == kColors) board.colors.clear();
        break;
      case 2:
        // The other case: the same file to a run.
        for (char& c : board.spelledAs[file]) {
          c = static_cast<char>(std::islower(static_cast<unsigned char>(c))
                                    ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
        }
        break;
      case 3:
        board.contents[file].clear();
        if (file == kSettings) board.settingsCount = 0;
        if (file == kColors) board.colors.clear();
        break;
      case 4: {
        std::string& content = board.contents[file];
        content.insert(content.size() / 2, "\x1A");
        if (file == kSettings) board.settingsOnePerLine = false;
        if (file == kColors) board.colorsOnePerLine = false;
        break;
      }
      default:
        break;
    }
  }

  std::mt19937 random;
};

// Where a stop stands: a board file and a line (0 for the whole file, -1
// where the maker cannot say which), or no file for the program's own.
struct Place {
  std::string file;
  int line = -1;
};

// The file and, where the board's maker knows it, the line at which a run
// that stopped at this error location stood.
Place PlaceOfLocation(const RandomBoard& board, int segment, int step, int error) {
  const auto lineOfField = [](bool onePerLine, int field, int count) {
    if (!onePerLine) return -1;
    return field < count ? field + 1 : count;  // at the end: the last line
  };
  const int colorCount = static_cast<int>(board.colors.size());
  if (segment == 1 && step >= 3 && step <= 6) return {kFileNames[kUtilityList], -1};
  if (segment == 1 && step == 13) return {kFileNames[kSettings], 0};
  if (segment == 1 && step >= 14 && step <= 21) {
    return {kFileNames[kSettings],
            lineOfField(board.settingsOnePerLine, step - 14, board.settingsCount)};
  }
  if (segment == 3 && step == 1) return {kFileNames[kColors], 0};
  if (segment == 3 && step >= 2 && step <= 7) {
    return {kFileNames[kColors], lineOfField(board.colorsOnePerLine, step - 2, colorCount)};
  }
  if (segment == 4 && board.colorsOnePerLine && colorCount == 5) {
    // The three screen colours: rounded in this order, then judged.
    const int order[] = {2, 4, 3};
    for (int pass = 0; pass < 2; ++pass) {
      for (int field : order) {
        const int stop =
            ColorStop(board.colors[static_cast<std::size_t>(field)].value, field == 2 ? 31 : 15);
        if (pass == 0 ? stop == 6 : stop != 0) {
          return {kFileNames[kColors], stop == error ? field + 1 : -2};
        }
      }
    }
    return {kFileNames[kColors], -2};
  }
  if (segment == 4) return {kFileNames[kColors], -1};
  if (segment == 5 && step <= 3) return {kFileNames[kTitle], -1};
  if (segment == 5 && step == 4) return {kFileNames[kTitle], 1};
  if (segment == 5 && (step == 5 || step == 8)) {
    return {kFileNames[kColors], board.colorsOnePerLine ? (step == 5 ? 1 : 2) : -1};
  }
  if (segment == 7) return {kFileNames[kSettings], board.settingsOnePerLine ? 7 : -1};
  return {"?", -1};
}

struct RunStop {
  int status = 0;
  int segment = 0;
  int step = 0;
};

RunStop StopOf(const RedirectedRun& run) {
  RunStop stop{run.exitStatus};
  static const std::regex kLocation(" at address ([0-9A-F]{4}):([0-9A-F]{4})");
  std::smatch match;
  if (std::regex_search(run.output, match, kLocation)) {
    stop.segment = std::stoi(match[1], nullptr, 16);
    stop.step = std::stoi(match[2], nullptr, 16);
  }
  return stop;
}

Place ParsePlace(const std::string& where) {
  const std::size_t colon = where.find(':');
  if (where == "kelvane") return {"", 0};
  if (colon == std::string::npos) return {where, 0};
  return {where.substr(0, colon), std::stoi(where.substr(colon + 1))};
}

// The check's verdict on a run that types only "q".
struct Verdict {
  enum Kind { kNoStop, kStopsAtStart, kStopsAtFirstCommandAtStart, kStopsLater, kNeverEnds };
  Kind kind = kNoStop;
  Place place;
  int status = 0;
};

std::optional<Verdict> VerdictOf(const std::string& report) {
  const std::size_t last = report.rfind('\n', report.size() - 2);
  const std::string summary = report.substr(last + 1);
  static const std::regex kStops("A run stops at (.*) \\(exit status ([0-9]+)\\)\\.\n");
  static const std::regex kFirst(
      "A run stops at its first command \\(exit status ([0-9]+)\\)\\.\n");
  std::smatch match;
  if (summary == "A run starts without a stop.\n") return Verdict{};
  if (summary.starts_with("A run starts, and stops")) return Verdict{Verdict::kStopsLater, {}, 0};
  if (summary.starts_with("A run may get no further")) return Verdict{Verdict::kNeverEnds, {}, 0};
  if (std::regex_match(summary, match, kFirst)) {
    return Verdict{Verdict::kStopsAtFirstCommandAtStart, {"", 0}, std::stoi(match[1])};
  }
  if (std::regex_match(summary, match, kStops)) {
    return Verdict{Verdict::kStopsAtStart, ParsePlace(match[1]), std::stoi(match[2])};
  }
  return std::nullopt;
}

// The commands that "b", "t" and "e 1" run, in that order, as the check's
// problems name them, with the location a stop at each has.
struct TypedCommand {
  std::string label;
  int segment;
  int step;
};
const TypedCommand kTypedCommands[] = {{"the BBS command", 6, 1},
                                       {"the after-BBS command", 6, 2},
                                       {"the editor command", 7, 1},
                                       {"utility 1", 18, 1}};
constexpr std::string_view kTypedInput = "b\rt\re\r1\r0\rq\r";

// What the check says of the commands typed: the first that stops, with its
// error and place, or nullopt when none does.
std::optional<std::pair<TypedCommand, Place>> FirstTypedStop(const std::string& report,
                                                             int& error) {
  static const std::regex kInterpreter(
      "\nkelvane: the command interpreter .* a run stops when it runs a command: error ([0-9]+)");
  std::smatch match;
  if (std::regex_search(report, match, kInterpreter)) {
    error = std::stoi(match[1]);
    return std::pair{kTypedCommands[0], Place{"", 0}};
  }
  for (const TypedCommand& command : kTypedCommands) {
    const std::regex line("\n([^\n:]+:[0-9]+): " + command.label +
                          " is [0-9]+ characters[^\n]*a run stops when it runs it: error ([0-9]+)");
    if (std::regex_search(report, match, line)) {
      error = std::stoi(match[2]);
      return std::pair{command, ParsePlace(match[1])};
    }
  }
  return std::nullopt;
}

std::string Shown(const std::string& bytes) {
  std::string shown;
  for (std::size_t i = 0; i < bytes.size() && i < 300; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += static_cast<char>(byte);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
    }
  }
  if (bytes.size() > 300) shown += "... (" + std::to_string(bytes.size()) + " bytes)";
  return shown;
}

std::string Describe(const RandomBoard& board) {
  std::string text;
  for (int file = 0; file < 4; ++file) {
    text += "  " + board.spelledAs[file] + ": ";
    if (board.missing[file])
      text += "(missing)\n";
    else if (board.devNull[file])
      text += "(a link to /dev/null)\n";
    else
      text += Shown(board.contents[file]) + "\n";
  }
  if (!board.comspec.empty()) text += "  COMSPEC=" + board.comspec + "\n";
  return text;
}

// How a board's runs went, for the figures the test prints.
enum class Outcome { kStoppedAtStart, kCommandsRan, kCommandStopped };

// Compares the check with the runs on one board; an empty text when they agree.
std::string Compare(const RandomBoard& board, const BoardFixture& fixture,
                    const std::vector<std::string>& environment, Outcome& outcome) {
  outcome = Outcome::kStoppedAtStart;
  const RedirectedRun check =
      RunRedirected({KELVANE_BINARY, "--check"}, "", fixture.Path(), environment, [](pid_t) {});
  const std::optional<Verdict> verdict = VerdictOf(check.output);
  if (!verdict) return "the check's summary was not understood:\n" + check.output;
  const std::string seen = "\ncheck:\n" + check.output.substr(check.output.find("Problems:"));

  const RedirectedRun quit =
      RunRedirected({KELVANE_BINARY}, "q\r", fixture.Path(), environment, [](pid_t) {});
  const RunStop stop = StopOf(quit);
  if (verdict->kind == Verdict::kNeverEnds) return "the check says a run may never end" + seen;
  if (verdict->kind == Verdict::kNoStop || verdict->kind == Verdict::kStopsLater) {
    if (stop.status != 0) return "a run typed q ends with " + std::to_string(stop.status) + seen;
  } else {
    if (stop.status != verdict->status) {
      return "a run typed q ends with " + std::to_string(stop.status) + ", the check says " +
             std::to_string(verdict->status) + "\nrun:\n" + quit.output + seen;
    }
    if (verdict->kind == Verdict::kStopsAtFirstCommandAtStart) {
      if (stop.segment != 7) return "the first command at the start did not stop the run" + seen;
    } else if (stop.status != 1) {
      const Place place = PlaceOfLocation(board, stop.segment, stop.step, stop.status);
      if (place.file != verdict->place.file) {
        return "the run stopped in " + place.file + ", the check names " + verdict->place.file +
               seen;
      }
      if (place.line == -2) return "the run's colour stop is not one the board has" + seen;
      if (place.line >= 0 && place.line != verdict->place.line) {
        return "the run stopped at line " + std::to_string(place.line) + ", the check names " +
               std::to_string(verdict->place.line) + seen;
      }
    } else if (verdict->place.file != kFileNames[kSettings] || verdict->place.line != 1) {
      return "the refusal is of the first settings line" + seen;
    }
    return "";
  }

  // The run goes on to its prompt: every kind of command is typed.
  outcome = Outcome::kCommandsRan;
  const RedirectedRun typed =
      RunRedirected({KELVANE_BINARY}, kTypedInput, fixture.Path(), environment, [](pid_t) {});
  const RunStop typedStop = StopOf(typed);
  int error = 0;
  const auto expected = FirstTypedStop(check.output, error);
  if (!expected) {
    if (typedStop.status != 0) {
      return "the commands end the run with " + std::to_string(typedStop.status) +
             ", the check names no stop\nrun:\n" + typed.output + seen;
    }
    return "";
  }
  outcome = Outcome::kCommandStopped;
  const auto& [command, place] = *expected;
  if (typedStop.status != error || typedStop.segment != command.segment ||
      typedStop.step != command.step) {
    return "the commands end the run with " + std::to_string(typedStop.status) + " at " +
           std::to_string(typedStop.segment) + ":" + std::to_string(typedStop.step) +
           ", the check names " + command.label + " with " + std::to_string(error) + seen;
  }
  const int settingLine = command.label == "the BBS command"         ? 4
                          : command.label == "the after-BBS command" ? 6
                          : command.label == "the editor command"    ? 7
                                                                     : -1;
  if (!place.file.empty() && settingLine > 0 && board.settingsOnePerLine &&
      place.line != settingLine) {
    return "the check names line " + std::to_string(place.line) + " for " + command.label + seen;
  }
  return "";
}

TEST(BoardCheck, AgreesWithARunOnRandomBoards) {
  const int count = FromEnvironment("KELVANE_RANDOM_BOARDS", 200);
  const unsigned seed = static_cast<unsigned>(FromEnvironment("KELVANE_RANDOM_SEED", 1));
  BoardMaker maker(seed);
  std::vector<RandomBoard> boards;
  for (int number = 0; number < count; ++number) boards.push_back(maker.Make());

  // Each fixture makes its directory the current one and gives the previous
  // one back when it goes: they are made here, one after the other, and
  // dropped in the opposite order.
  std::vector<std::unique_ptr<BoardFixture>> fixtures;
  std::vector<std::vector<std::string>> environments;
  for (const RandomBoard& board : boards) {
    BoardFiles files;
    const std::unique_ptr<BoardFixture>& fixture =
        fixtures.emplace_back(std::make_unique<BoardFixture>(files));
    for (int file = 0; file < 4; ++file) {
      fixture->RemoveFile(kFileNames[file]);
      const std::filesystem::path path = fixture->Path() / board.spelledAs[file];
      if (board.missing[file]) continue;
      if (board.devNull[file]) {
        std::filesystem::create_symlink("/dev/null", path);
      } else {
        fixture->WriteFile(board.spelledAs[file], board.contents[file]);
      }
    }
    fixture->WriteFile("go", "#!/bin/sh\n");
    std::filesystem::permissions(fixture->Path() / "go", std::filesystem::perms::owner_all);
    std::vector<std::string> extra{"PATH=" + fixture->Path().string() + ":/usr/bin:/bin"};
    if (!board.comspec.empty()) extra.push_back("COMSPEC=" + board.comspec);
    environments.push_back(fixture->Environment(extra));
    if (!board.comspec.empty()) {
      std::erase(environments.back(), "COMSPEC=" + fixture->InterpreterPath().string());
    }
  }

  std::vector<std::string> disagreements(boards.size());
  std::vector<Outcome> outcomes(boards.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 24; ++worker) {
    workers.emplace_back([&] {
      for (std::size_t index = next++; index < boards.size(); index = next++) {
        disagreements[index] =
            Compare(boards[index], *fixtures[index], environments[index], outcomes[index]);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();

  int disagreed = 0;
  for (std::size_t index = 0; index < boards.size(); ++index) {
    if (disagreements[index].empty()) continue;
    ++disagreed;
    ADD_FAILURE() << "board " << index << " of seed " << seed << ":\n"
                  << Describe(boards[index]) << disagreements[index];
  }
  const auto counted = [&](Outcome outcome) {
    return std::count(outcomes.begin(), outcomes.end(), outcome);
  };
  std::cout << count << " random boards (seed " << seed << "): the check and the run disagree on "
            << disagreed << "; " << counted(Outcome::kStoppedAtStart) << " stop at the start, "
            << counted(Outcome::kCommandsRan) << " run every command, "
            << counted(Outcome::kCommandStopped) << " stop at a command\n";
  while (!fixtures.empty()) fixtures.pop_back();
}

}  // namespace
}  // namespace kelvane::testing
