#include "app/CommandLine.h"

#include <getopt.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/QuotedArgument.h"
#include "common/Version.h"

namespace kelvane {
namespace {

// The values of the long options that have no letter, past every letter.
enum : int { kCheck = 256, kCharset, kColors, kLog, kSyslog, kSetup, kSet, kRepair };

// getopt_long gives the GNU form: unique prefixes of long options, --name=VALUE
// and --name VALUE, -dDIR and -d DIR, clusters such as -hV, "--" to end the
// options, and options after operands. The leading ':' tells a missing value
// apart from an unknown option; the messages are the program's own.
constexpr const char* kShortOptions = ":hVd:";
constexpr std::array<option, 12> kLongOptions{{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"board", required_argument, nullptr, 'd'},
    {"check", optional_argument, nullptr, kCheck},
    {"charset", required_argument, nullptr, kCharset},
    {"colors", required_argument, nullptr, kColors},
    {"log", required_argument, nullptr, kLog},
    {"syslog", no_argument, nullptr, kSyslog},
    {"setup", optional_argument, nullptr, kSetup},
    {"set", required_argument, nullptr, kSet},
    {"repair", no_argument, nullptr, kRepair},
    {nullptr, 0, nullptr, 0},
}};

const option* FindByValue(int value) {
  for (const option& spec : kLongOptions) {
    if (spec.name != nullptr && spec.val == value) return &spec;
  }
  return nullptr;
}

// What a value is, for "needs a ..." messages.
std::string_view ValueName(int value) {
  switch (value) {
    case kCharset:
      return "a character set";
    case kColors:
      return "a colour mode";
    case kLog:
      return "a file";
    case kSet:
      return "KEY=VALUE";
    default:
      return "a directory";
  }
}

// How an option was written, by its name: --board for the long form, -d for
// the letter.
std::string Shown(int value, bool longForm) {
  if (longForm || value > 255) return "--" + std::string(FindByValue(value)->name);
  return std::string{'-', static_cast<char>(value)};
}

std::optional<std::string> ApplyCharset(CommandLine& options, std::string_view value) {
  if (value == "utf8") {
    options.glyphs = GlyphSet::kUtf8;
  } else if (value == "cp437") {
    options.glyphs = GlyphSet::kCp437;
  } else if (value == "ascii") {
    options.glyphs = GlyphSet::kAscii;
  } else {
    return "unknown character set " + QuotedArgument(value) +
           " for --charset (utf8, cp437 or ascii)";
  }
  return std::nullopt;
}

std::optional<std::string> ApplyColors(CommandLine& options, std::string_view value) {
  if (value == "24bit") {
    options.trueColor = true;
  } else if (value == "16") {
    options.trueColor = false;
  } else {
    return "unknown colour mode " + QuotedArgument(value) + " for --colors (24bit or 16)";
  }
  return std::nullopt;
}

// A long option that getopt_long did not take: ambiguous, or unknown.
std::string UnknownLongOption(std::string_view written) {
  const std::string_view name = written.substr(2, written.find('=') - 2);
  std::string matches;
  for (const option& spec : kLongOptions) {
    if (spec.name != nullptr && std::string_view(spec.name).starts_with(name)) {
      matches += std::string(matches.empty() ? "" : ", ") + "--" + spec.name;
    }
  }
  const std::string shown = QuotedArgument("--" + std::string(name));
  if (matches.find(',') != std::string::npos) {
    return "option " + shown + " is ambiguous (" + matches + ")";
  }
  return "unknown option " + shown;
}

// The arguments as getopt_long takes them: the program's name first, each a
// writable string, and a null at the end. getopt_long moves the pointers
// around; `Place` tells where an argument stood on the command line.
class ArgumentVector {
 public:
  explicit ArgumentVector(std::span<const std::string_view> arguments) {
    texts.emplace_back("kelvane");
    for (std::string_view argument : arguments) texts.emplace_back(argument);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
  }

  int Count() const { return static_cast<int>(texts.size()); }
  char** Pointers() { return pointers.data(); }

  // The position of the argument that holds `text` (an argument, or a value
  // inside one such as the DIR of -dDIR).
  std::size_t Place(const char* text) const {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const char* start = texts[i].data();
      if (text >= start && text <= start + texts[i].size()) return i;
    }
    return 0;
  }

 private:
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  ArgumentVector argv(arguments);
  ParsedCommandLine result;
  CommandLine& options = result.options;
  // Where the board was last named, so that the last of -d and the DIR of
  // --check or --setup counts however getopt_long ordered the operands.
  std::size_t boardNamedAt = 0;
  // --check=DIR and --setup=DIR leave no operand to be their DIR.
  bool optionHasDirectory = false;
  auto nameBoard = [&](const char* directory) {
    options.boardDirectory = directory;
    boardNamedAt = argv.Place(directory);
  };

  opterr = 0;  // the messages are ours
  optind = 0;  // 0, not 1: glibc's getopt starts afresh, its reordering too
  for (;;) {
    int longIndex = -1;
    const int code =
        getopt_long(argv.Count(), argv.Pointers(), kShortOptions, kLongOptions.data(), &longIndex);
    if (code == -1) break;
    if (code == ':' || code == '?') {
      // On a fault getopt_long has stepped past the argument at fault, unless
      // it is a letter inside a cluster, which optopt names.
      const std::string_view written = argv.Pointers()[optind - 1];
      const bool longForm = written.starts_with("--");
      if (code == ':') {
        result.error =
            "option '" + Shown(optopt, longForm) + "' needs " + std::string(ValueName(optopt));
      } else if (optopt == 0) {
        result.error = UnknownLongOption(written);
      } else if (FindByValue(optopt) != nullptr && longForm) {
        result.error = "option '" + Shown(optopt, true) + "' takes no value";
      } else {
        result.error =
            "unknown option " + QuotedArgument(std::string{'-', static_cast<char>(optopt)});
      }
      return result;
    }
    const std::string_view value = optarg != nullptr ? optarg : "";
    if (optarg != nullptr && value.empty()) {
      result.error =
          "option '" + Shown(code, longIndex >= 0) + "' needs " + std::string(ValueName(code));
      return result;
    }
    std::optional<std::string> fault;
    switch (code) {
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      case 'd':
        nameBoard(optarg);
        break;
      case kCheck:
        options.check = true;
        optionHasDirectory = optarg != nullptr;
        if (optionHasDirectory) nameBoard(optarg);
        break;
      case kSetup:
        options.setup = true;
        optionHasDirectory = optarg != nullptr;
        if (optionHasDirectory) nameBoard(optarg);
        break;
      case kSet:
        if (value.find('=') == std::string_view::npos) {
          fault = "option '--set' needs KEY=VALUE, not " + QuotedArgument(value);
        }
        options.sets.emplace_back(value);
        break;
      case kRepair:
        options.repair = true;
        break;
      case kCharset:
        fault = ApplyCharset(options, value);
        break;
      case kColors:
        fault = ApplyColors(options, value);
        break;
      case kLog:
        options.logFile = std::string(value);
        break;
      case kSyslog:
        options.systemLog = true;
        break;
    }
    if (fault) {
      result.error = std::move(*fault);
      return result;
    }
  }

  if (options.check && options.setup) {
    result.error = "--check and --setup do not go together";
    return result;
  }
  if (!options.setup && (!options.sets.empty() || options.repair)) {
    result.error =
        std::string("option '") + (options.repair ? "--repair" : "--set") + "' goes with --setup";
    return result;
  }

  // The operands, after the options: --check and --setup take one as its DIR.
  for (int i = optind; i < argv.Count(); ++i) {
    const char* operand = argv.Pointers()[i];
    if ((options.check || options.setup) && !optionHasDirectory && i == optind) {
      if (argv.Place(operand) > boardNamedAt) nameBoard(operand);
      continue;
    }
    result.error = "unexpected argument " + QuotedArgument(operand);
    return result;
  }
  return result;
}

std::string UsageText() {
  return R"(Usage: kelvane [OPTION]...
       kelvane --check [DIR]
       kelvane --setup [DIR] [--set KEY=VALUE]... [--repair]
The operator's console of a dial-up BBS: a coloured prompt from which one-letter
commands start the BBS, the ten utilities, a shell and the editor, and change
the colours. It works on the four files of the board in the current directory:
extfiles.cnf, kelvane.cnf, COLORS.CHG and UTILS.CNF.

Options:
  -d, --board DIR    run on the board in DIR; the commands run there too
      --check [DIR]  read the board's files (in DIR, else the current directory)
                     exactly as a run would; report what a run would do with
                     them and every problem; runs nothing, touches no terminal
      --setup [DIR]  the configuration program, on the board in DIR (else the
                     current directory; a new board where it has none of the
                     four files): with a terminal its screen; without one it
                     lists the repairs, and --set and --repair change the board
      --set KEY=VALUE
                     with --setup, no screen: set a field of the board (title,
                     utility.1-10, setting.1-7, color.prompt, color.input,
                     color.text, color.border, color.background); all or none
      --repair       with --setup: make the sure repairs of a board from DOS
                     (line ends, a second spelling, a missing file, go, blanks
                     after the utility list's last line)
      --charset=SET  how glyphs reach the terminal: utf8, cp437 (the bytes as
                     they are, for a terminal whose font is code page 437) or
                     ascii; without it, utf8 in a UTF-8 locale, else ascii
      --colors=MODE  24bit (the exact PC colours) or 16 (the 16 ANSI colours);
                     without it, what COLORTERM or else the terminal says
      --log FILE     append a line to FILE for every command run: when it
                     started, the console, the command letter, how it ended,
                     how long it ran, the command line
      --syslog       send the same lines to the system's log (the journal)
  -h, --help         show this help and end
  -V, --version      show the version and end

Exit status: 0 after Q or a break; 1 when the first line of kelvane.cnf is
neither YES nor NO; the error number after an error stop; 128+N after signal N;
255 after a fault; 2 for a wrong command line or board directory.
With --check: 0 when a run would go without a stop, 1 when it would stop.
With --setup: 0 when written, 1 when refused (nothing written), 2 for a usage
error.

Report bugs to: )" KELVANE_BUG_REPORT "\n";
}

std::string VersionText() {
  return "kelvane " + std::string(ProgramVersion()) + R"(
Copyright (C) 2026 The Kelvane authors.
License MIT: MIT License <https://spdx.org/licenses/MIT.html>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";
}

}  // namespace kelvane
