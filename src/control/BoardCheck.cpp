#include "control/BoardCheck.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/KelvaneError.h"
#include "common/MessageTable.h"
#include "console/process/CommandRunner.h"
#include "console/screen/NullTerminal.h"
#include "console/screen/OutputStream.h"
#include "console/screen/TextScreen.h"
#include "control/BoardReading.h"
#include "control/ColorSteps.h"
#include "control/ProgramState.h"
#include "datafiles/DirectoryLookup.h"
#include "datafiles/NameResolution.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// Board files are a few lines; a larger one is looked at up to here.
constexpr std::size_t kLookedAtBytes = std::size_t{1} << 20;
constexpr int kReadChannel = 1;

// How a run takes a problem.
enum class Effect {
  kGoesOn,          // a warning: the run goes on
  kStopsAtStart,    // the run ends before its first prompt
  kStopsAtCommand,  // the run ends when it runs the command
  kNeverEnds,       // the run waits there, or reads on, until it is stopped from outside
};

// The order in which a run meets the parts of its start, so that the first
// stop a run meets is the one the summary names.
enum class RunStage {
  kUtilityList,
  kSettings,
  kEditorAtStart,
  kColorFile,
  kScreenColors,
  kTitle,
  kPromptColors,
  kCommands,
};

struct Problem {
  std::string file;
  int line = 1;
  std::string what;
  Effect effect = Effect::kGoesOn;
  RunStage stage = RunStage::kCommands;
  // How the run ends there: its error number and message, or the refusal.
  std::string stop;
  int exitStatus = 0;
};

std::string ErrorStop(MessageKey key) {
  return "error " + std::to_string(key) + " \"" + MessageText(key) + "\"";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A board file's name as the directory lookup compares names.
std::string CaseFree(const std::string& name) { return CaseFreeForm(name).value_or(name); }

// Whether a board file is there but is no regular file: a FIFO, which an open
// waits at until something writes to it, or a device, which may give bytes
// without end. A run gets no further at either.
bool IsSpecialFile(const std::string& name) {
  try {
    const LocatedFile located = LocateFile(ResolveName(name));
    if (located.status != LocatedFile::Status::kFound) return false;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(located.Path(), error);
    return !error &&
           (std::filesystem::is_fifo(status) || std::filesystem::is_character_file(status) ||
            std::filesystem::is_block_file(status) || std::filesystem::is_socket(status));
  } catch (const KelvaneError&) {
    // The reading finds the same fault and reports it.
    return false;
  }
}

// One board file as a run read it: its bytes, where each field began and
// ended, and the error that stopped the reading, if one did.
class FileReading {
 public:
  explicit FileReading(std::string fileName) : name(std::move(fileName)) {}

  // Reads through `reading` on the check's channel and watches it go.
  template <typename Reading>
  void Run(FileChannels& files, Reading reading) {
    ReadingWatch watch{[&](std::uint16_t) { Note(files); },
                       [&] {
                         Note(files);
                         starts.push_back(position);
                       }};
    try {
      reading(files, watch);
    } catch (const KelvaneError& error) {
      failure = error.Key();
      files.CloseChannels({kReadChannel});
    }
  }

  const std::string& Name() const { return name; }
  bool Opened() const { return opened; }
  std::optional<MessageKey> Failure() const { return failure; }
  std::size_t FieldsRead() const { return ends.size(); }

  // The line on which field `index` (from 0) begins: the line of its first
  // byte after the blanks the reader skips. For the field whose read failed,
  // where that read began.
  int LineOfField(std::size_t index) const {
    if (index >= starts.size()) return LineAt(position);
    return LineAt(starts[index]);
  }
  // Whether field `index` ended at a comma, so that the next field comes from
  // the same line.
  bool EndedAtComma(std::size_t index) const {
    if (index >= ends.size()) return false;
    const std::uint64_t end = ends[index];
    return end > 0 && end <= data.size() && data[end - 1] == ',';
  }
  // The line a read that failed had reached.
  int FailureLine() const { return opened ? LineOfField(starts.size() - 1) : 1; }

  // The first line that ends with LF alone, and how many do.
  std::optional<std::pair<int, int>> LinesEndingInLfAlone() const {
    int count = 0;
    int first = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (data[i] != '\n' || (i > 0 && data[i - 1] == '\r')) continue;
      if (count++ == 0) first = LineAt(i);
    }
    if (count == 0) return std::nullopt;
    return std::pair{first, count};
  }

 private:
  // A line ends at CR LF, at LF alone or at CR alone, as every editor and the
  // field reader between them count lines.
  int LineAt(std::uint64_t offset) const {
    std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(offset, data.size()));
    while (at < data.size() && data[at] == ' ') ++at;
    int line = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n'))) {
        ++line;
      }
    }
    return line;
  }

  void Note(FileChannels& files) {
    const std::optional<std::uint64_t> taken = files.TakenBytes(kReadChannel);
    if (!taken) return;
    if (!opened) {
      opened = true;
      data = files.FileBytes(kReadChannel, kLookedAtBytes);
      // A run sees nothing from the first 0x1A on.
      data = data.substr(0, data.find('\x1A'));
    }
    position = *taken;
    if (starts.size() > ends.size()) ends.push_back(position);
  }

  std::string name;
  std::string data;
  bool opened = false;
  std::uint64_t position = 0;
  std::vector<std::uint64_t> starts;
  std::vector<std::uint64_t> ends;
  std::optional<MessageKey> failure;
};

// Where a command line of the board stands and what runs it.
struct BoardCommand {
  std::string command;
  std::string file;
  int line;
  std::string label;  // "utility 3", "the editor command", ...
  bool runsAtStart;
};

// Names that the interpreter takes itself, without looking at PATH.
constexpr std::string_view kShellWords[] = {
    ".",        ":",        "alias",  "bg",    "break", "case",   "cd",     "command",
    "continue", "echo",     "eval",   "exec",  "exit",  "export", "false",  "fg",
    "for",      "getopts",  "hash",   "if",    "jobs",  "kill",   "printf", "pwd",
    "read",     "readonly", "return", "set",   "shift", "source", "test",   "times",
    "trap",     "true",     "type",   "umask", "unset", "wait"};

// The program a command line starts: its first word, when that is a plain
// name the interpreter would look for on PATH.
std::optional<std::string> ProgramOf(std::string_view command) {
  const std::size_t begin = command.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return std::nullopt;
  const std::size_t end = command.find_first_of(" \t", begin);
  const std::string_view word = command.substr(begin, end - begin);
  if (word.find_first_of("\"'`$\\=(){}<>|;&*?[!~#") != std::string_view::npos) return std::nullopt;
  if (std::find(std::begin(kShellWords), std::end(kShellWords), word) != std::end(kShellWords)) {
    return std::nullopt;
  }
  return std::string(word);
}

constexpr std::string_view kColorNames[] = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

std::string ColorName(int colour) {
  return std::string(kColorNames[static_cast<std::size_t>(colour % 16)]);
}

// Discards what the screen would write to standard output: the check draws
// nothing, it only lets the screen judge the colours.
class NoOutput final : public OutputStream {
 public:
  void Write(std::string_view) override {}
  void Flush() override {}
};

class BoardChecker {
 public:
  BoardChecker(FileChannels& channels, const BoardCheckHost& checkHost)
      : files(channels), host(checkHost) {}

  BoardCheckReport Run() {
    CheckUtilityList();
    CheckSettings();
    CheckColors();
    CheckTitle();
    CheckInterpreter();
    CheckCommands();
    return Finish();
  }

 private:
  void Add(const FileReading& file, int line, std::string what, Effect effect = Effect::kGoesOn,
           RunStage stage = RunStage::kCommands, std::string stop = {}, int exitStatus = 0) {
    problems.push_back(
        {file.Name(), line, std::move(what), effect, stage, std::move(stop), exitStatus});
  }

  // Reads a board file as a run does, unless a run would get no further than
  // opening it (IsSpecialFile): that is noted as its problem instead.
  template <typename Reading>
  void Read(FileReading& file, RunStage stage, Reading reading) {
    if (IsSpecialFile(file.Name())) {
      Add(file, 1, "the file is a FIFO or a device, not a regular file", Effect::kNeverEnds, stage);
      return;
    }
    file.Run(files, reading);
  }

  // The stop of a reading that failed, with what it means for this file.
  void AddReadFailure(const FileReading& file, RunStage stage, const std::string& shortRead) {
    const MessageKey key = *file.Failure();
    std::string what;
    if (!file.Opened()) {
      what = key == errors::kFileNotFound ? "the file is missing" : "the file cannot be read";
    } else if (key == errors::kInputPastEndOfFile) {
      what = shortRead;
    } else if (key == errors::kOverflow) {
      what = "the number here is too large";
    } else {
      what = "the file cannot be read here";
    }
    Add(file, file.FailureLine(), what, Effect::kStopsAtStart, stage, ErrorStop(key), key);
  }

  void CheckForm(const FileReading& file) {
    if (const auto lfAlone = file.LinesEndingInLfAlone()) {
      std::string what = "this line ends with LF alone, not CR LF";
      if (lfAlone->second > 1) what += " (" + std::to_string(lfAlone->second) + " lines do)";
      what += "; a run does not end a line there and reads on into the next one";
      Add(file, lfAlone->first, what);
    }
  }

  // Two entries whose names differ only in letter case are one name to a run,
  // which takes one of them and never the other.
  void CheckSameNames(const FileReading& file, const std::string& savedAs = {}) {
    if (!file.Opened()) return;
    const LocatedFile read = LocateFile(ResolveName(file.Name()));
    const std::vector<DirectoryEntry> entries =
        MatchingFiles(read.directory, CaseFree(file.Name()));
    if (entries.size() < 2) return;
    std::vector<std::string> sorted;
    for (const DirectoryEntry& entry : entries) sorted.push_back(entry.name);
    std::sort(sorted.begin(), sorted.end());
    std::string names;
    for (const std::string& entryName : sorted) names += (names.empty() ? "" : ", ") + entryName;
    std::string what = std::to_string(entries.size()) + " files answer to this name (" + names +
                       "); a run reads " + read.entryName;
    if (!savedAs.empty()) {
      const LocatedFile saved = LocateFile(ResolveName(savedAs));
      if (saved.entryName == read.entryName) {
        what += " and saves the colours there";
      } else {
        what += " but saves the colours in " + saved.entryName + ", so saved colours never show";
      }
    }
    Add(file, 1, what + "; remove the others");
  }

  // A text field that ended at a comma outside quotes: the rest of its line
  // was read as the next field.
  void CheckCommaCuts(const FileReading& file, const std::vector<std::string>& labels) {
    for (std::size_t index = 0; index < file.FieldsRead(); ++index) {
      if (!file.EndedAtComma(index)) continue;
      std::string what = "a comma outside double quotes cuts this line: " + labels[index] +
                         " ends at the comma and ";
      what += index + 1 < labels.size() ? "the rest is read as " + labels[index + 1]
                                        : "the rest is never read";
      Add(file, file.LineOfField(index), what + "; put the line in double quotes to keep it whole");
    }
  }

  void CheckUtilityList() {
    FileReading file("extfiles.cnf");
    Read(file, RunStage::kUtilityList, [&](FileChannels& channels, const ReadingWatch& watch) {
      ReadUtilityList(channels, state.utilityCommands, watch);
    });
    extfiles = file;
    text += "extfiles.cnf: the utility menu, as E shows and runs it\n";
    if (!file.Opened()) {
      text += "  (not read)\n";
    } else {
      for (int number = 1; number <= UtilityCommands::kCount; ++number) {
        text +=
            "  " + std::to_string(number) + ":" + host.shown(state.utilityCommands[number]) + "\n";
      }
    }
    if (file.Failure()) {
      AddReadFailure(file, RunStage::kUtilityList,
                     "only blanks follow the last line end: the end test finds more to read, "
                     "the read finds no utility");
    }
    CheckForm(file);
    CheckSameNames(file);
    std::vector<std::string> labels;
    for (int number = 1; number <= UtilityCommands::kCount; ++number) {
      labels.push_back("utility " + std::to_string(number));
    }
    CheckCommaCuts(file, labels);
  }

  void CheckSettings() {
    FileReading file("kelvane.cnf");
    Read(file, RunStage::kSettings, [&](FileChannels& channels, const ReadingWatch& watch) {
      ReadSystemSettings(channels, state.settings, watch);
    });
    settingsFile = file;
    const SystemSettings& settings = state.settings;
    const std::string* const values[] = {&settings.colorSwitch,  &settings.line2,
                                         &settings.line3,        &settings.bbsArgument,
                                         &settings.line5,        &settings.afterBbsCommand,
                                         &settings.editorCommand};
    static const std::vector<std::string> kLabels = {
        "the colour switch",     "setting 2",         "setting 3", "the BBS argument", "setting 5",
        "the after-BBS command", "the editor command"};
    text += "kelvane.cnf: the settings\n";
    if (!file.Opened()) text += "  (not read)\n";
    for (std::size_t index = 0; index < file.FieldsRead(); ++index) {
      text += "  line " + std::to_string(file.LineOfField(index)) + ", " + kLabels[index] + ": " +
              host.shown(*values[index]) +
              (index == 1 || index == 2 || index == 4 ? " (not used)" : "") + "\n";
    }
    if (file.Failure()) {
      AddReadFailure(
          file, RunStage::kSettings,
          "the file ends after " + std::to_string(file.FieldsRead()) + " of its 7 settings");
    } else if (file.Opened()) {
      const std::string bbs = "go " + settings.bbsArgument;
      text += "  at the start: ";
      if (settings.colorSwitch == "YES") {
        text += "the main screen\n";
      } else if (settings.colorSwitch == "NO") {
        text += "the editor command, then the main screen\n";
      } else {
        text += "neither YES nor NO: the run ends\n";
        Add(file, file.LineOfField(0),
            "the colour switch is " + Quoted(host.shown(settings.colorSwitch)) +
                ", neither YES nor NO",
            Effect::kStopsAtStart, RunStage::kSettings,
            "\"Line 1 (Color config) is unrecognizable!\" \"Please do-over!\", status 1", 1);
      }
      text += "  B runs: " + Command(bbs) + ", then " + Command(settings.afterBbsCommand) +
              ", then " + Command("go kelvane") + "\n";
      text += "  T runs: " + Command(settings.editorCommand) + "\n";
    }
    CheckForm(file);
    CheckSameNames(file);
    CheckCommaCuts(file, kLabels);
  }

  std::string Command(const std::string& command) const {
    if (command.empty()) return "the interpreter on its own (an empty command)";
    return Quoted(host.shown(command));
  }

  void CheckColors() {
    FileReading file("COLORS.CHG");
    Read(file, RunStage::kColorFile, [&](FileChannels& channels, const ReadingWatch& watch) {
      ReadLiveColors(channels, state.liveColors, watch);
    });
    text += "COLORS.CHG: the colours, as the screen takes them\n";
    if (!file.Opened()) text += "  (not read)\n";
    const ColorSet& colors = state.liveColors;
    const struct {
      const char* label;
      float value;
      int highest;
    } fields[] = {{"prompt", colors.prompt, 31},
                  {"input", colors.input, 31},
                  {"text", colors.text, 31},
                  {"border", colors.border, 15},
                  {"background", colors.background, 15}};
    NullTerminal noTerminal;
    NoOutput noOutput;
    TextScreen screen(noTerminal, noOutput, true);
    screen.StartScreen();
    for (std::size_t index = 0; index < file.FieldsRead(); ++index) {
      const auto& field = fields[index];
      text += "  line " + std::to_string(file.LineOfField(index)) + ", " + field.label + ": " +
              ColorText(screen, index, field.value) + "\n";
    }
    if (file.Failure()) {
      AddReadFailure(
          file, RunStage::kColorFile,
          "the file ends after " + std::to_string(file.FieldsRead()) + " of its 5 colours");
    } else {
      CheckScreenTakes(file, screen);
    }
    CheckForm(file);
    CheckSameNames(file, "colors.chg");
  }

  // A colour as the screen takes it: rounded, then judged by the screen itself.
  static std::string ColorText(TextScreen& screen, std::size_t field, float value) {
    std::string shown = FormatNumber(value);
    shown.erase(0, shown.find_first_not_of(' '));
    std::int16_t colour = 0;
    try {
      colour = RoundToInteger(value);
    } catch (const KelvaneError&) {
      return shown + ", too large for a colour";
    }
    if (std::to_string(colour) != shown) shown += ", taken as " + std::to_string(colour);
    const bool isBorder = field == 3;
    const bool isBackground = field == 4;
    try {
      if (isBorder) {
        screen.SetColors(std::nullopt, std::nullopt, colour);
      } else if (isBackground) {
        screen.SetColors(std::nullopt, colour, std::nullopt);
      } else {
        screen.SetColors(colour, std::nullopt, std::nullopt);
      }
    } catch (const KelvaneError&) {
      return shown + ", not a colour the screen takes";
    }
    if (isBorder) return shown + ", " + ColorName(colour) + " (a terminal has no border)";
    if (isBackground && colour >= 8) {
      return shown + ", " + ColorName(colour) + ", shown as " + ColorName(colour - 8);
    }
    if (colour >= 16) return shown + ", " + ColorName(colour) + ", blinking";
    return shown + ", " + ColorName(colour);
  }

  // The colours are set as a run sets them: the screen colours at ApplyColors,
  // then the prompt's and the input's at the prompt.
  void CheckScreenTakes(const FileReading& file, TextScreen& screen) {
    const ColorSet& colors = state.liveColors;
    const auto attempt = [&](const std::function<void()>& set) -> std::optional<MessageKey> {
      try {
        set();
      } catch (const KelvaneError& error) {
        return error.Key();
      }
      return std::nullopt;
    };
    if (const auto key = attempt([&] { SetScreenColors(screen, colors); })) {
      // Which of the three it was, each judged alone.
      const struct {
        std::size_t field;
        const char* label;
        std::function<void()> set;
      } parts[] = {
          {2, "the text colour", [&] { SetForeground(screen, colors.text); }},
          {4, "the background",
           [&] {
             screen.SetColors(std::nullopt, RoundToInteger(colors.background), std::nullopt);
           }},
          {3, "the border",
           [&] { screen.SetColors(std::nullopt, std::nullopt, RoundToInteger(colors.border)); }},
      };
      bool named = false;
      for (const auto& part : parts) {
        if (!attempt(part.set)) continue;
        AddColorStop(file, part.field, part.label, RunStage::kScreenColors, *key);
        named = true;
      }
      if (!named) AddColorStop(file, 2, "the screen colours", RunStage::kScreenColors, *key);
    }
    if (const auto key = attempt([&] { SetForeground(screen, colors.prompt); })) {
      AddColorStop(file, 0, "the prompt colour", RunStage::kPromptColors, *key);
    }
    if (const auto key = attempt([&] { SetForeground(screen, colors.input); })) {
      AddColorStop(file, 1, "the input colour", RunStage::kPromptColors, *key);
    }
  }

  void AddColorStop(const FileReading& file, std::size_t field, const std::string& label,
                    RunStage stage, MessageKey key) {
    const std::string range = field == 3 || field == 4 ? "0 to 15" : "0 to 31";
    Add(file, file.LineOfField(field),
        label + " is outside the " + range + " that the screen takes, at every start",
        Effect::kStopsAtStart, stage, ErrorStop(key), key);
  }

  void CheckTitle() {
    FileReading file("UTILS.CNF");
    Read(file, RunStage::kTitle, [&](FileChannels& channels, const ReadingWatch& watch) {
      ReadTitle(channels, state.promptLine, watch);
    });
    text += "UTILS.CNF: the title\n";
    if (!file.Opened()) {
      text += "  (not read)\n";
    } else if (!file.Failure()) {
      text += "  line " + std::to_string(file.LineOfField(0)) + ": " +
              host.shown(state.promptLine) +
              " (the prompt: hh:mm:ss:mm-dd-yyyy:" + host.shown(state.promptLine) + ">)\n";
    }
    if (file.Failure()) AddReadFailure(file, RunStage::kTitle, "the file holds no title");
    CheckForm(file);
    CheckSameNames(file);
    CheckCommaCuts(file, {"the title"});
  }

  // Every command line runs through the interpreter; one that cannot be
  // started stops a run at its first command.
  void CheckInterpreter() {
    const std::string interpreter = FindInterpreter(host.environment);
    text += "Commands run through the interpreter " + interpreter + "\n";
    const std::string asStarted =
        interpreter.find('/') == std::string::npos ? "./" + interpreter : interpreter;
    if (host.foundOnPath(asStarted)) return;
    const bool editorFirst =
        settingsFile.Opened() && !settingsFile.Failure() && state.settings.colorSwitch == "NO";
    problems.push_back(
        {"kelvane", 0,
         "the command interpreter " + Quoted(interpreter) + " is no program that can be started",
         editorFirst ? Effect::kStopsAtStart : Effect::kStopsAtCommand,
         editorFirst ? RunStage::kEditorAtStart : RunStage::kCommands,
         ErrorStop(errors::kIllegalFunctionCall), errors::kIllegalFunctionCall});
  }

  void CheckCommands() {
    std::vector<BoardCommand> commands;
    for (int number = 1; number <= UtilityCommands::kCount; ++number) {
      const std::size_t index = static_cast<std::size_t>(number - 1);
      if (index >= extfiles.FieldsRead()) break;
      commands.push_back({state.utilityCommands[number], "extfiles.cnf",
                          extfiles.LineOfField(index), "utility " + std::to_string(number), false});
    }
    const SystemSettings& settings = state.settings;
    if (!settingsFile.Failure() && settingsFile.Opened()) {
      commands.push_back({"go " + settings.bbsArgument, "kelvane.cnf", settingsFile.LineOfField(3),
                          "the BBS command", false});
      commands.push_back({settings.afterBbsCommand, "kelvane.cnf", settingsFile.LineOfField(5),
                          "the after-BBS command", false});
      commands.push_back({settings.editorCommand, "kelvane.cnf", settingsFile.LineOfField(6),
                          "the editor command", settings.colorSwitch == "NO"});
    }
    for (const BoardCommand& command : commands) CheckCommand(command);
  }

  void CheckCommand(const BoardCommand& command) {
    try {
      BuildCommandTail(command.command);
    } catch (const KelvaneError& error) {
      problems.push_back({command.file, command.line,
                          command.label + " is " + std::to_string(command.command.size()) +
                              " characters, over the 124 of a command line",
                          command.runsAtStart ? Effect::kStopsAtStart : Effect::kStopsAtCommand,
                          command.runsAtStart ? RunStage::kEditorAtStart : RunStage::kCommands,
                          ErrorStop(error.Key()), error.Key()});
      return;
    }
    const std::optional<std::string> program = ProgramOf(command.command);
    if (!program || host.foundOnPath(*program)) return;
    problems.push_back({command.file,
                        command.line,
                        Quoted(host.shown(*program)) + ", the program of " + command.label +
                            ", is not found on PATH; the interpreter may still run it",
                        Effect::kGoesOn,
                        RunStage::kCommands,
                        {},
                        0});
  }

  BoardCheckReport Finish() {
    BoardCheckReport report;
    // File by file in the order a run reads them, each from its top.
    static constexpr std::string_view kFileOrder[] = {"extfiles.cnf", "kelvane.cnf", "COLORS.CHG",
                                                      "UTILS.CNF"};
    const auto rank = [](const Problem& problem) {
      const auto* file = std::find(std::begin(kFileOrder), std::end(kFileOrder), problem.file);
      return std::pair{file - std::begin(kFileOrder), problem.line};
    };
    std::stable_sort(problems.begin(), problems.end(),
                     [&](const Problem& a, const Problem& b) { return rank(a) < rank(b); });
    text += "Problems:\n";
    if (problems.empty()) text += "  none\n";
    for (const Problem& problem : problems) {
      // A problem of no file is the program's own, as a command line tool says it.
      text += problem.file + (problem.line > 0 ? ":" + std::to_string(problem.line) : "") + ": ";
      switch (problem.effect) {
        case Effect::kGoesOn:
          text += "warning: " + problem.what + "\n";
          break;
        case Effect::kStopsAtStart:
          text += problem.what + "; a run stops here: " + problem.stop + "\n";
          break;
        case Effect::kStopsAtCommand:
          text += problem.what + "; a run stops when it runs " +
                  (problem.line > 0 ? "it: " : "a command: ") + problem.stop + "\n";
          break;
        case Effect::kNeverEnds:
          text += problem.what + "; a run may wait or read here without end\n";
          break;
      }
    }
    text += Summary(report.exitStatus);
    report.text = std::move(text);
    return report;
  }

  std::string Summary(int& exitStatus) const {
    const Problem* first = nullptr;
    for (const Problem& problem : problems) {
      if (problem.effect != Effect::kStopsAtStart && problem.effect != Effect::kNeverEnds) continue;
      if (first == nullptr || problem.stage < first->stage) first = &problem;
    }
    if (first == nullptr) {
      const auto command = std::find_if(problems.begin(), problems.end(), [](const Problem& p) {
        return p.effect == Effect::kStopsAtCommand;
      });
      if (command != problems.end()) first = &*command;
    }
    if (first == nullptr) {
      exitStatus = 0;
      return "A run starts without a stop.\n";
    }
    exitStatus = 1;
    if (first->line == 0) {
      return std::string(first->effect == Effect::kStopsAtCommand ? "A run starts, and stops"
                                                                  : "A run stops") +
             " at its first command (exit status " + std::to_string(first->exitStatus) + ").\n";
    }
    const std::string where = first->file + ":" + std::to_string(first->line);
    if (first->effect == Effect::kNeverEnds)
      return "A run may get no further than " + where + ".\n";
    if (first->effect == Effect::kStopsAtCommand) {
      return "A run starts, and stops when it runs the command of " + where + " (exit status " +
             std::to_string(first->exitStatus) + ").\n";
    }
    return "A run stops at " + where + " (exit status " + std::to_string(first->exitStatus) +
           ").\n";
  }

  FileChannels& files;
  const BoardCheckHost& host;
  ProgramState state;
  FileReading extfiles{"extfiles.cnf"};
  FileReading settingsFile{"kelvane.cnf"};
  std::string text;
  std::vector<Problem> problems;
};

}  // namespace

BoardCheckReport CheckBoard(FileChannels& files, const BoardCheckHost& host) {
  return BoardChecker(files, host).Run();
}

}  // namespace kelvane
