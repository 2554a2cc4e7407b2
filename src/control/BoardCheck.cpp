/*
 * Checks a board without running it: it reads the four board files with readings that take them as
 * a run does, lists what each holds, and collects as problems what would stop, hang or mislead a
 * run. BoardChecker does this in one pass, its steps sharing one report text and one problem list.
 * The files come first, since the steps for the interpreter and the command lines work on the
 * settings, utilities and line numbers kept from them. The problem lines and the summary close the
 * report.
 */
#include "control/BoardCheck.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/KelvaneError.h"
#include "console/process/CommandRunner.h"
#include "console/screen/NullTerminal.h"
#include "console/screen/OutputStream.h"
#include "console/screen/TextScreen.h"
#include "control/BoardFileReading.h"
#include "control/BoardProblems.h"
#include "control/BoardReading.h"
#include "control/ColorSteps.h"
#include "control/CommandProgram.h"
#include "control/ProgramState.h"
#include "datafiles/DirectoryLookup.h"
#include "datafiles/NameResolution.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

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
    // status follows symbolic links, so a link to a FIFO counts as a FIFO, and it does not open
    // the file, so asking does not wait. When the status cannot be had, the answer is no and the
    // reading goes ahead.
    const std::filesystem::file_status status = std::filesystem::status(located.Path(), error);
    return !error &&
           (std::filesystem::is_fifo(status) || std::filesystem::is_character_file(status) ||
            std::filesystem::is_block_file(status) || std::filesystem::is_socket(status));
  } catch (const KelvaneError&) {
    // The reading finds the same fault and reports it.
    return false;
  }
}

// Where a command line of the board stands and what runs it.
struct BoardCommand {
  std::string command;
  std::string file;
  int line;
  std::string label;  // "utility 3", "the editor command", ...
  // True only for the editor command when the colour switch is NO. It decides whether an overlong
  // command is reported as a stop at the start or at the command.
  bool runsAtStart;
};

constexpr std::string_view kColorNames[] = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

std::string ColorName(int colour) {
  // Colours 16 to 31 are the blinking forms of 0 to 15, so 20 gives 4, red. A negative colour must
  // not come here, as its remainder would be no index; ColorText asks for a name only once the
  // screen has taken the colour.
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

  // Good for one call per checker, as text and problems only grow. CheckSettings must come before
  // CheckInterpreter, and both file checks that keep their reading, the utility list and the
  // settings, before CheckCommands.
  BoardCheckReport Run() {
    CheckUtilityList();
    CheckSettings();
    CheckColors();
    CheckTitle();
    CheckInterpreter();
    CheckCommands();
    BoardCheckReport report;
    report.text = text + ProblemLines(problems);
    report.text += RunSummary(problems, report.exitStatus);
    return report;
  }

 private:
  // The defaults describe a problem that a run survives: it goes on, with no stop text and status
  // 0. A caller whose problem ends the run gives all four.
  void Add(const BoardFileReading& file, int line, std::string what,
           Effect effect = Effect::kGoesOn, RunStage stage = RunStage::kCommands,
           std::string stop = {}, int exitStatus = 0) {
    problems.push_back(
        {file.Name(), line, std::move(what), effect, stage, std::move(stop), exitStatus});
  }

  // Reads a board file as a run does, unless a run would get no further than
  // opening it (IsSpecialFile): that is noted as its problem instead.
  template <typename Reading>
  void Read(BoardFileReading& file, RunStage stage, Reading reading) {
    // This test has to come before the reading: the check opens the file as a run does and would
    // wait at a FIFO just as long.
    if (IsSpecialFile(file.Name())) {
      Add(file, 1, "the file is a FIFO or a device, not a regular file", Effect::kNeverEnds, stage);
      return;
    }
    file.Run(files, reading);
  }

  // The stop of a reading that failed, with what it means for this file.
  void AddReadFailure(const BoardFileReading& file, RunStage stage, const std::string& shortRead) {
    const MessageKey key = *file.Failure();
    std::string what;
    // A file that did not open is sorted out first, so the later branches speak only of a fault at
    // a line inside it. shortRead is the caller's wording for a file that ends too early.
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

  void CheckForm(const BoardFileReading& file) {
    if (const auto lfAlone = file.LinesEndingInLfAlone()) {
      std::string what = "this line ends with LF alone, not CR LF";
      if (lfAlone->second > 1) what += " (" + std::to_string(lfAlone->second) + " lines do)";
      what += "; a run does not end a line there and reads on into the next one";
      Add(file, lfAlone->first, what);
    }
  }

  // Two entries whose names differ only in letter case are one name to a run,
  // which takes one of them and never the other.
  void CheckSameNames(const BoardFileReading& file, const std::string& savedAs = {}) {
    if (!file.Opened()) return;
    const LocatedFile read = LocateFile(ResolveName(file.Name()));
    const std::vector<DirectoryEntry> entries =
        MatchingFiles(read.directory, CaseFree(file.Name()));
    if (entries.size() < 2) return;
    std::vector<std::string> sorted;
    for (const DirectoryEntry& entry : entries) sorted.push_back(entry.name);
    // Sorted so that the report names the files in the same order, whatever order the directory
    // lists them in.
    std::sort(sorted.begin(), sorted.end());
    std::string names;
    for (const std::string& entryName : sorted) names += (names.empty() ? "" : ", ") + entryName;
    std::string what = std::to_string(entries.size()) + " files answer to this name (" + names +
                       "); a run reads " + read.entryName;
    // Only the colour file passes savedAs, because it is also written, under a name in other
    // letter case. If COLORS.CHG leads to one entry and colors.chg to another, a save changes a
    // file that the start does not read.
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
  void CheckCommaCuts(const BoardFileReading& file, const std::vector<std::string>& labels) {
    // labels must have a name for every field the reading can yield, as labels[index] is taken
    // unchecked.
    for (std::size_t index = 0; index < file.FieldsRead(); ++index) {
      if (!file.EndedAtComma(index)) continue;
      std::string what = "a comma outside double quotes cuts this line: " + labels[index] +
                         " ends at the comma and ";
      // A cut shifts what follows: a comma in utility 2 makes the rest of that line utility 3.
      // After the last label there is no field left to take the rest.
      what += index + 1 < labels.size() ? "the rest is read as " + labels[index + 1]
                                        : "the rest is never read";
      Add(file, file.LineOfComma(index), what + "; put the line in double quotes to keep it whole");
    }
  }

  void CheckUtilityList() {
    BoardFileReading file("extfiles.cnf");
    Read(file, RunStage::kUtilityList, [&](FileChannels& channels, const ReadingWatch& watch) {
      ReadUtilityList(channels, state.utilityCommands, watch);
    });
    // Copied after the reading, not before: CheckCommands needs the number of fields read and the
    // line of each.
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
    BoardFileReading file("kelvane.cnf");
    Read(file, RunStage::kSettings, [&](FileChannels& channels, const ReadingWatch& watch) {
      ReadSystemSettings(channels, state.settings, watch);
    });
    settingsFile = file;
    const SystemSettings& settings = state.settings;
    // In the order of the file, as is kLabels. Both are indexed by field number, so a new order
    // must be made in both, and in the bare 1, 2 and 4 below that mark the unused settings.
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
      // Letter case counts: "yes" falls through to the last branch, which reports that the run
      // ends.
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
    BoardFileReading file("COLORS.CHG");
    Read(file, RunStage::kColorFile, [&](FileChannels& channels, const ReadingWatch& watch) {
      ReadLiveColors(channels, state.liveColors, watch);
    });
    text += "COLORS.CHG: the colours, as the screen takes them\n";
    if (!file.Opened()) text += "  (not read)\n";
    const ColorSet& colors = state.liveColors;
    // The row number is the field number in the file, and ColorText, CheckScreenTakes and
    // AddColorStop use it bare: 0 prompt, 1 input, 2 text, 3 border, 4 background. A new order
    // must be made in all of them.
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
    // Leading blanks are dropped so that the text can be compared with that of std::to_string
    // below, which has none.
    std::string shown = FormatNumber(value);
    shown.erase(0, shown.find_first_not_of(' '));
    std::int16_t colour = 0;
    try {
      colour = RoundToInteger(value);
    } catch (const KelvaneError&) {
      return shown + ", too large for a colour";
    }
    // Tells when rounding changed the value: 7 stays "7", while 7.4 becomes "7.4, taken as 7".
    if (std::to_string(colour) != shown) shown += ", taken as " + std::to_string(colour);
    const bool isBorder = field == 3;
    const bool isBackground = field == 4;
    // Each call gives one colour and leaves the other two empty, so a refusal concerns this field
    // alone.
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
    // The upper eight backgrounds fall back on the lower eight: 12, light red, is shown as 4, red.
    if (isBackground && colour >= 8) {
      return shown + ", " + ColorName(colour) + ", shown as " + ColorName(colour - 8);
    }
    // Only the prompt, input and text colours get this high, since the screen takes a background
    // up to 15 and the border has returned above. 20 reads as "20, red, blinking".
    if (colour >= 16) return shown + ", " + ColorName(colour) + ", blinking";
    return shown + ", " + ColorName(colour);
  }

  // The colours are set as a run sets them: the screen colours at ApplyColors,
  // then the prompt's and the input's at the prompt.
  void CheckScreenTakes(const BoardFileReading& file, TextScreen& screen) {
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
      // Goes through all three parts without stopping at the first, so a bad text colour and a bad
      // border give two problems in one check. Both carry the key of the joint attempt, the one a
      // run would stop with.
      for (const auto& part : parts) {
        if (!attempt(part.set)) continue;
        AddColorStop(file, part.field, part.label, RunStage::kScreenColors, *key);
        named = true;
      }
      // If each part passes alone though the three together failed, the stop is still reported, at
      // the line of the text colour.
      if (!named) AddColorStop(file, 2, "the screen colours", RunStage::kScreenColors, *key);
    }
    // Tried even when the screen colours failed, so that one check also reports what a run would
    // meet only after those are put right.
    if (const auto key = attempt([&] { SetForeground(screen, colors.prompt); })) {
      AddColorStop(file, 0, "the prompt colour", RunStage::kPromptColors, *key);
    }
    if (const auto key = attempt([&] { SetForeground(screen, colors.input); })) {
      AddColorStop(file, 1, "the input colour", RunStage::kPromptColors, *key);
    }
  }

  void AddColorStop(const BoardFileReading& file, std::size_t field, const std::string& label,
                    RunStage stage, MessageKey key) {
    const std::string range = field == 3 || field == 4 ? "0 to 15" : "0 to 31";
    Add(file, file.LineOfField(field),
        label + " is outside the " + range + " that the screen takes, at every start",
        Effect::kStopsAtStart, stage, ErrorStop(key), key);
  }

  void CheckTitle() {
    BoardFileReading file("UTILS.CNF");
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
    // A bare name is tested as a file in the current directory, not as a name to look for along
    // PATH: "sh" becomes "./sh". A name with a slash is used as it stands.
    const std::string asStarted =
        interpreter.find('/') == std::string::npos ? "./" + interpreter : interpreter;
    if (host.foundOnPath(asStarted)) return;
    // With NO the editor command runs at the start, so a missing interpreter already stops a run
    // there. The switch counts only if the settings were read without failure; otherwise the stop
    // is put at the first command.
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
      // Utilities count from 1 and fields from 0. A list that ended early has no line for the
      // rest: with three fields read, utility 4 has index 3 and the loop ends.
      if (index >= extfiles.FieldsRead()) break;
      commands.push_back({state.utilityCommands[number], "extfiles.cnf",
                          extfiles.LineOfField(index), "utility " + std::to_string(number), false});
    }
    const SystemSettings& settings = state.settings;
    // The lines of fields up to 6, the last, are asked for below, so a settings file that failed
    // partway adds no commands.
    if (!settingsFile.Failure() && settingsFile.Opened()) {
      // The whole command has to fit, not the argument alone: an argument of 122 characters makes
      // 125 with "go " before it, over the 124 allowed.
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
      // Called only for its error: the result is dropped, and a KelvaneError is reported as a
      // command that is too long.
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
    // A notice, not a stop: an interpreter has commands of its own that are no files on PATH.
    problems.push_back({command.file,
                        command.line,
                        Quoted(host.shown(*program)) + ", the program of " + command.label +
                            ", is not found on PATH; the interpreter may still run it",
                        Effect::kGoesOn,
                        RunStage::kCommands,
                        {},
                        0});
  }

  FileChannels& files;
  const BoardCheckHost& host;
  // Filled by the readings of the four files, then used again by the checks of the interpreter and
  // the commands.
  ProgramState state;
  BoardFileReading extfiles{"extfiles.cnf"};
  BoardFileReading settingsFile{"kelvane.cnf"};
  std::string text;
  std::vector<BoardProblem> problems;
};

}  // namespace

// The checker lives only for this call, so its text and problems start empty each time and the
// references it keeps to files and host cannot outlast them.
BoardCheckReport CheckBoard(FileChannels& files, const BoardCheckHost& host) {
  return BoardChecker(files, host).Run();
}

}  // namespace kelvane
