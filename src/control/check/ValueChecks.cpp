/*
 * Judges single values of the board (command lines, the colour switch, colour numbers, the title)
 * and puts what is wrong into words. The checks only return problems; the caller adds the file and
 * the line. Several make the value as a run would, with BuildCommandTail, MakeCommandLine or
 * PromptLine, and turn a KelvaneError into a problem that carries the error's key. A value that
 * stops a run yields that problem alone, and warnings come only where nothing stops.
 */
#include "control/check/ValueChecks.h"

#include <array>
#include <charconv>

#include "common/Ascii.h"
#include "common/KelvaneError.h"
#include "common/TextValue.h"
#include "console/process/CommandRunner.h"
#include "control/Board.h"
#include "control/BoardColors.h"
#include "control/CommandProgram.h"
#include "control/PromptCommands.h"
#include "datafiles/NumberFields.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// A problem that a run goes on after, so it has no stop text and a status of 0. The stage says
// where in the run it belongs, the commands unless told otherwise.
ValueProblem Warning(std::string what, RunStage stage = RunStage::kCommands) {
  return {std::move(what), Effect::kGoesOn, stage, {}, 0};
}

// The time and the date as the clock gives them, always of these widths.
constexpr std::string_view kTimeShape = "hh:mm:ss";
// Only the lengths of the two shapes count here, 8 and 10: TitleProblem measures a prompt made
// with them.
constexpr std::string_view kDateShape = "mm-dd-yyyy";
// The width of the screen a prompt is measured against.
constexpr std::size_t kUsualColumns = 80;

// The place in the table is the colour number, 0 to 15, so the order must stay.
constexpr std::string_view kColorNames[] = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

// The colour must not be negative: its remainder could be too, and the cast would then index far
// past the table. From 16 on the names repeat, so 20 gives that of 4, red.
std::string ColorName(int colour) {
  return std::string(kColorNames[static_cast<std::size_t>(colour % 16)]);
}

// The low end is written out as 0 and only the high end comes from kColorFields, so the text fits
// ranges that start at 0.
std::string RangeText(std::size_t field) {
  return "0 to " + std::to_string(kColorFields[field].range.highest);
}

// A colour number as the file gives it: its number text, or, where that text
// would read back as another number (31.499998 is written as 31.5), the
// shortest digits that give the number itself.
std::string NumberShown(float value) {
  std::string shown = FormatNumber(value);
  shown.erase(0, shown.find_first_not_of(' '));
  bool readsBack = false;
  try {
    readsBack = NumberAsReadBack(value) == value;
  } catch (const KelvaneError&) {
    // Its text reads back as no number at all: shown by its digits.
  }
  if (readsBack) return shown;
  std::array<char, 32> digits{};
  // Without a precision, to_chars writes the shortest digits that read back as the same float.
  // These take far fewer than 32 characters, so the result's error code is not looked at.
  const std::to_chars_result end =
      std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return std::string(digits.data(), end.ptr);
}

// The words of a command line outside quotes, as the shell splits it roughly:
// at blanks and tabs; quoted pieces are left out of the words.
std::vector<std::string> UnquotedWords(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  char quote = 0;
  // Quotes do not end a word, only blanks and tabs outside them do: edit "my file" x gives edit
  // and x, and a"b c"d gives ad. A quote that is never closed leaves out the rest of the command.
  for (const char c : command) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      // A string that was moved from holds no particular text, so it is cleared before the next
      // word is built.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool IsLetter(char c) { return UpperCaseLetter(c) >= 'A' && UpperCaseLetter(c) <= 'Z'; }
bool IsAlphanumeric(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

// C:, C:\DIR, C:NAME: a word that names a DOS drive.
bool NamesDrive(std::string_view word) {
  // The third character keeps other uses of a colon out: C:NAME passes, x:-1 does not.
  return word.size() >= 2 && IsLetter(word[0]) && word[1] == ':' &&
         (word.size() == 2 || word[2] == '\\' || word[2] == '/' || IsAlphanumeric(word[2]));
}

// A DOS path with backslashes between its parts: C:\DIR, DIR\SUB\NAME or
// DIR\NAME.EXT. A backslash that escapes a blank or a wildcard, and the
// escapes of a sed or grep pattern (s/a\n/b/, \d+), are none: a DOS path
// has no slash, and more than one part or a name with an extension.
bool HasBackslashPath(std::string_view word) {
  if (word.find('/') != std::string_view::npos) return false;
  int separators = 0;
  for (std::size_t at = word.find('\\'); at != std::string_view::npos;
       at = word.find('\\', at + 1)) {
    // Only a backslash before a letter or a digit counts as a separator, so a\*.c has none.
    if (at + 1 < word.size() && IsAlphanumeric(word[at + 1])) ++separators;
  }
  if (separators == 0) return false;
  // The extension is looked for in the last part only, with at least one character before its dot
  // and one to three after it. In DIR\NAME.EXT the last part starts at 4 and the dot is at 8, so
  // one separator is enough; DIR\NAME has neither extension nor drive and is not taken for a path.
  const std::size_t lastPart = word.rfind('\\') + 1;
  const std::size_t dot = word.rfind('.');
  const bool extension = dot != std::string_view::npos && dot > lastPart &&
                         word.size() - dot - 1 >= 1 && word.size() - dot - 1 <= 3;
  return separators >= 2 || NamesDrive(word) || extension;
}

// The program word's DOS ending: .EXE, .BAT or .COM in any case.
std::optional<std::string> DosProgramEnding(std::string_view word) {
  // Five characters are the least for a name and its ending: .EXE by itself is no program.
  if (word.size() < 5) return std::nullopt;
  std::string ending;
  for (const char c : word.substr(word.size() - 4)) ending += UpperCaseLetter(c);
  if (ending == ".EXE" || ending == ".BAT" || ending == ".COM") return ending;
  return std::nullopt;
}

// Gives at most one warning of each kind, for the first word that shows it, so a command full of
// DOS paths does not flood the report. The same word may still earn several: C:\DIR\NAME.EXE at
// the front names a drive, has backslashes and is a DOS program.
void AddDosFormProblems(std::vector<ValueProblem>& problems, const std::string& command,
                        std::string_view label, const BoardCheckHost& host) {
  const std::vector<std::string> words = UnquotedWords(command);
  const std::string named = std::string(label);
  for (const std::string& word : words) {
    if (NamesDrive(word)) {
      problems.push_back(Warning(named + " names the DOS drive " + word.substr(0, 2) + " (" +
                                 InQuotes(host.shown(word)) +
                                 "); there are no drive letters here: name the path from /"));
      break;
    }
  }
  for (const std::string& word : words) {
    if (HasBackslashPath(word)) {
      problems.push_back(Warning(named + " has a DOS path with backslashes (" +
                                 InQuotes(host.shown(word)) +
                                 "); the shell takes a backslash as an escape and drops it: "
                                 "separate the parts of a path with /"));
      break;
    }
  }
  // An empty command, or one wholly in quotes, has no words, and front() below needs one.
  if (words.empty()) return;
  if (const auto ending = DosProgramEnding(words.front())) {
    problems.push_back(Warning(named + " runs " + InQuotes(host.shown(words.front())) +
                               ", a DOS program (" + *ending +
                               "), which does not run here: name a program of this machine"));
  }
}

}  // namespace

std::string InQuotes(std::string_view text) {
  // Appended piece by piece: GCC 12 takes a string inserted at the front of
  // another for an overlapping copy (-Wrestrict) in an optimised build.
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}

ValueProblem ColorStopProblem(std::size_t field, MessageKey key) {
  const std::string what =
      key == errors::kOverflow
          ? " is too large a number for a colour, at every start"
          : " is outside the " + RangeText(field) + " that the screen takes, at every start";
  // Text, border and background colours stop the run where the screen takes them, the other fields
  // only at the prompt colours. The stage must follow this, as the report is put in the order a
  // run meets its problems.
  const bool screen = field == kTextColor || field == kBorderColor || field == kBackgroundColor;
  return {std::string(kColorFields[field].label) + what, Effect::kStopsAtStart,
          screen ? RunStage::kScreenColorsTaken : RunStage::kPromptColors, ErrorStop(key), key};
}

// ofAFile changes only the wording of a stop at a command: "it" where the problem belongs to a
// file's own command, "a command" elsewhere.
std::string ProblemSentence(const ValueProblem& problem, bool ofAFile) {
  switch (problem.effect) {
    case Effect::kGoesOn:
      return "warning: " + problem.what;
    case Effect::kStopsAtStart:
      return problem.what + "; a run stops here: " + problem.stop;
    case Effect::kStopsAtCommand:
      return problem.what + "; a run stops when it runs " + (ofAFile ? "it: " : "a command: ") +
             problem.stop;
    // Leaves the switch for the last sentence, which names no stop because the run may never come
    // to one.
    case Effect::kNeverEnds:
      break;
  }
  return problem.what + "; a run may wait or read here without end";
}

std::vector<ValueProblem> CommandLineProblems(const std::string& command, std::string_view label,
                                              const BoardCheckHost& host, bool runsAtStart) {
  std::vector<ValueProblem> problems;
  try {
    // Called only for the error it throws on a line that is too long; the tail itself is dropped.
    BuildCommandTail(command);
  } catch (const KelvaneError& error) {
    problems.push_back({std::string(label) + " is " + std::to_string(command.size()) +
                            " characters, over the 124 of a command line",
                        runsAtStart ? Effect::kStopsAtStart : Effect::kStopsAtCommand,
                        runsAtStart ? RunStage::kEditorAtStart : RunStage::kCommands,
                        ErrorStop(error.Key()), error.Key()});
    // Nothing more is said of a line that cannot be run: neither its program nor its DOS forms are
    // looked at.
    return problems;
  }
  // A program that is not found is only a warning, since the interpreter may know the command
  // itself. Where ProgramOf names none, nothing is looked up.
  const std::optional<std::string> program = ProgramOf(command);
  if (program && !host.findProgram(*program)) {
    problems.push_back(Warning(InQuotes(host.shown(*program)) + ", the program of " +
                               std::string(label) +
                               ", is not found on PATH; the interpreter may still run it"));
  }
  AddDosFormProblems(problems, command, label, host);
  return problems;
}

// Builds the first of kBbsLines from settings that hold nothing but this argument, then judges it
// like other command lines, as one that does not run at the start.
std::vector<ValueProblem> BbsArgumentProblems(const std::string& bbsArgument,
                                              const BoardCheckHost& host) {
  SystemSettings settings;
  settings.bbsArgument = bbsArgument;
  const CommandLineRow& line = kBbsLines[0];
  const std::string label(LabelOf(line));
  try {
    return CommandLineProblems(MakeCommandLine(line, settings).text, label, host, false);
  } catch (const KelvaneError& error) {
    return {{label + " would pass the 32,767 bytes of a text", Effect::kStopsAtCommand,
             RunStage::kCommands, ErrorStop(error.Key()), error.Key()}};
  }
}

std::optional<ValueProblem> ColorSwitchProblem(const std::string& colorSwitch,
                                               const BoardCheckHost& host) {
  // Settings with only the switch filled in let StartBranchOf decide, so the check and the run
  // share one rule for what counts as YES or NO.
  SystemSettings settings;
  settings.colorSwitch = colorSwitch;
  if (StartBranchOf(settings) != StartBranch::kRefused) return std::nullopt;
  std::string refusal;
  for (std::string_view line : kRefusalLines) refusal += InQuotes(line) + " ";
  // Drops the blank after the last line. This needs at least one line in kRefusalLines, as
  // pop_back on an empty string is undefined.
  refusal.pop_back();
  return ValueProblem{"the colour switch is " + InQuotes(host.shown(colorSwitch)) +
                          ", neither YES nor NO",
                      Effect::kStopsAtStart, RunStage::kSettings,
                      refusal + ", status " + std::to_string(kRefusedStatus), kRefusedStatus};
}

// Looks at the value itself first, then at what a save would make of it. With a highest colour of
// 31, 31.499998 is still in range, but it is written as 31.5, which rounds up to 32 when read
// back.
std::vector<ValueProblem> ColorValueProblems(std::size_t field, float value) {
  if (const auto key = ColorFaultOf(field, value)) return {ColorStopProblem(field, *key)};
  if (!SavedColorFaultOf(field, value)) return {};
  std::string written = FormatNumber(value);
  written.erase(0, written.find_first_not_of(' '));
  return {Warning(std::string(kColorFields[field].label) + " would be saved as " + written +
                      ", which reads back outside the " + RangeText(field) +
                      " that the screen takes; the colour editor refuses to save while it stands",
                  RunStage::kColorReading)};
}

std::optional<ValueProblem> ColorTextProblem(std::size_t field, std::string_view text,
                                             const BoardCheckHost& host) {
  if (IsWholeNumber(text)) return std::nullopt;
  const ParsedNumber parsed = ParseNumber(text);
  // Text that gives a parse error is left out here: this warning is for text that a run takes as a
  // number without complaint.
  if (parsed.error != 0) return std::nullopt;
  // Leading blanks and line feeds are skipped before the text is quoted; where nothing else is
  // left, the field is called empty.
  const std::size_t first = text.find_first_not_of(" \t\n");
  const std::string label(kColorFields[field].label);
  const std::string what =
      first == std::string_view::npos
          ? label + " is empty"
          : label + " is " + InQuotes(host.shown(text.substr(first))) + ", not a number";
  return Warning(what + "; a run reads it as " + ColorDescription(field, parsed.value) +
                     ", without a word",
                 RunStage::kColorReading);
}

std::string ColorDescription(std::size_t field, float value) {
  std::string shown = NumberShown(value);
  // Must come before RoundToInteger, whose 16-bit result has no room for such a number.
  if (ColorFaultOf(field, value) == errors::kOverflow) return shown + ", too large for a colour";
  const std::int16_t colour = RoundToInteger(value);
  // Tells the rounding only where it changes what is shown: 6.6 becomes "6.6, taken as 7", while 7
  // stays as it is.
  if (std::to_string(colour) != shown) shown += ", taken as " + std::to_string(colour);
  if (ColorFaultOf(field, value)) return shown + ", not a colour the screen takes";
  if (field == kBorderColor)
    return shown + ", " + ColorName(colour) + " (a terminal has no border)";
  // A bright background is shown as its dark partner, 8 lower: 12, light red, appears as 4, red.
  if (field == kBackgroundColor && colour >= 8) {
    return shown + ", " + ColorName(colour) + ", shown as " + ColorName(colour - 8);
  }
  // From 16 on the colour is that of the number less 16, with blinking: 20 is "red, blinking".
  if (colour >= 16) return shown + ", " + ColorName(colour) + ", blinking";
  return shown + ", " + ColorName(colour);
}

std::optional<ValueProblem> TitleProblem(const std::string& title) {
  std::string prompt;
  try {
    // Made with the real title, so PromptLine applies the limit on a text's length itself and
    // throws where a run would stop.
    prompt = PromptLine(kTimeShape, kDateShape, title);
  } catch (const KelvaneError& error) {
    return ValueProblem{"the title is " + std::to_string(title.size()) +
                            " bytes: with the time and the date before it, the prompt line "
                            "passes the " +
                            std::to_string(kMaxTextLength) + " bytes of a text",
                        Effect::kStopsAtStart, RunStage::kPromptLine, ErrorStop(error.Key()),
                        error.Key()};
  }
  // The prompt and its mark, and room for the reply's first letter.
  const std::size_t columns = prompt.size() + kPromptMark.size() + 1;
  // Each byte is counted as one column. A prompt that fills exactly 80 with its mark and one
  // letter of reply still fits; 81 gives the warning.
  if (columns <= kUsualColumns) return std::nullopt;
  return Warning("the title is " + std::to_string(title.size()) +
                     " characters: with the time and the date before it the prompt and its "
                     "reply take " +
                     std::to_string(columns) + " columns, more than the " +
                     std::to_string(kUsualColumns) +
                     " of a usual screen, and run on into the rows below",
                 RunStage::kPromptLine);
}

}  // namespace kelvane
