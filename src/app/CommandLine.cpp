#include "app/CommandLine.h"

#include <array>
#include <optional>

#include "common/Version.h"

namespace kelvane {
namespace {

enum class Takes {
  kNothing,
  kValue,          // --name=VALUE or --name VALUE; -x VALUE or -xVALUE
  kOptionalValue,  // --name=VALUE, or the next argument unless it is an option
};

// What one option does with its value (empty for options that take none);
// an error sentence when the value is not one it accepts.
using Apply = std::optional<std::string> (*)(CommandLine& options, std::string_view value);

struct OptionSpec {
  std::string_view longName;
  char shortName;  // 0: none
  Takes takes;
  std::string_view valueName;  // what the value is, for "needs a ..." messages
  Apply apply;
};

std::optional<std::string> ApplyHelp(CommandLine& options, std::string_view) {
  options.help = true;
  return std::nullopt;
}

std::optional<std::string> ApplyVersion(CommandLine& options, std::string_view) {
  options.version = true;
  return std::nullopt;
}

std::optional<std::string> ApplyBoard(CommandLine& options, std::string_view value) {
  options.boardDirectory = std::string(value);
  return std::nullopt;
}

std::optional<std::string> ApplyCheck(CommandLine& options, std::string_view value) {
  options.check = true;
  if (!value.empty()) options.boardDirectory = std::string(value);
  return std::nullopt;
}

std::optional<std::string> ApplyLog(CommandLine& options, std::string_view value) {
  options.logFile = std::string(value);
  return std::nullopt;
}

std::optional<std::string> ApplyCharset(CommandLine& options, std::string_view value) {
  if (value == "utf8") {
    options.glyphs = GlyphSet::kUtf8;
  } else if (value == "cp437") {
    options.glyphs = GlyphSet::kCp437;
  } else if (value == "ascii") {
    options.glyphs = GlyphSet::kAscii;
  } else {
    return "unknown character set '" + std::string(value) +
           "' for --charset (utf8, cp437 or ascii)";
  }
  return std::nullopt;
}

std::optional<std::string> ApplyColors(CommandLine& options, std::string_view value) {
  if (value == "24bit") {
    options.trueColor = true;
  } else if (value == "16") {
    options.trueColor = false;
  } else {
    return "unknown colour mode '" + std::string(value) + "' for --colors (24bit or 16)";
  }
  return std::nullopt;
}

constexpr std::array kOptions{
    OptionSpec{"help", 'h', Takes::kNothing, "", ApplyHelp},
    OptionSpec{"version", 'V', Takes::kNothing, "", ApplyVersion},
    OptionSpec{"board", 'd', Takes::kValue, "a directory", ApplyBoard},
    OptionSpec{"check", 0, Takes::kOptionalValue, "a directory", ApplyCheck},
    OptionSpec{"charset", 0, Takes::kValue, "a character set", ApplyCharset},
    OptionSpec{"colors", 0, Takes::kValue, "a colour mode", ApplyColors},
    OptionSpec{"log", 0, Takes::kValue, "a file", ApplyLog},
};

const OptionSpec* FindLong(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.longName == name) return &spec;
  }
  return nullptr;
}

const OptionSpec* FindShort(char name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.shortName != 0 && spec.shortName == name) return &spec;
  }
  return nullptr;
}

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

// Walks the arguments once, left to right; the first fault ends the walk.
class Parser {
 public:
  explicit Parser(std::span<const std::string_view> args) : arguments(args) {}

  ParsedCommandLine Run() {
    bool optionsEnded = false;
    while (result.error.empty() && next < arguments.size()) {
      const std::string_view argument = arguments[next++];
      if (!optionsEnded && argument == "--") {
        optionsEnded = true;
      } else if (!optionsEnded && argument.starts_with("--")) {
        LongOption(argument.substr(2));
      } else if (!optionsEnded && IsOption(argument)) {
        ShortOptions(argument.substr(1));
      } else {
        result.error = "unexpected argument '" + std::string(argument) + "'";
      }
    }
    return result;
  }

 private:
  void LongOption(std::string_view text) {
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const OptionSpec* spec = FindLong(name);
    const std::string shown = "--" + std::string(name);
    if (spec == nullptr) {
      result.error = "unknown option '" + shown + "'";
      return;
    }
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = text.substr(equals + 1);
    switch (spec->takes) {
      case Takes::kNothing:
        if (value) {
          result.error = "option '" + shown + "' takes no value";
          return;
        }
        break;
      case Takes::kValue:
        if (!value && next < arguments.size()) value = arguments[next++];
        if (!value || value->empty()) {
          result.error = "option '" + shown + "' needs " + std::string(spec->valueName);
          return;
        }
        break;
      case Takes::kOptionalValue:
        if (!value && next < arguments.size() && !IsOption(arguments[next])) {
          value = arguments[next++];
        }
        if (value && value->empty()) {
          result.error = "option '" + shown + "' needs " + std::string(spec->valueName);
          return;
        }
        break;
    }
    Apply(*spec, value.value_or(std::string_view()));
  }

  // A cluster such as -hV; an option that takes a value ends the cluster and
  // takes the rest of it, or else the next argument.
  void ShortOptions(std::string_view cluster) {
    for (std::size_t i = 0; i < cluster.size() && result.error.empty(); ++i) {
      const OptionSpec* spec = FindShort(cluster[i]);
      const std::string shown{'-', cluster[i]};
      if (spec == nullptr) {
        result.error = "unknown option '" + shown + "'";
        return;
      }
      if (spec->takes == Takes::kNothing) {
        Apply(*spec, {});
        continue;
      }
      std::string_view value = cluster.substr(i + 1);
      if (value.empty() && next < arguments.size()) value = arguments[next++];
      if (value.empty()) {
        result.error = "option '" + shown + "' needs " + std::string(spec->valueName);
        return;
      }
      Apply(*spec, value);
      return;
    }
  }

  void Apply(const OptionSpec& spec, std::string_view value) {
    if (std::optional<std::string> fault = spec.apply(result.options, value)) {
      result.error = std::move(*fault);
    }
  }

  std::span<const std::string_view> arguments;
  std::size_t next = 0;
  ParsedCommandLine result;
};

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  return Parser(arguments).Run();
}

std::string UsageText() {
  return R"(Usage: kelvane [OPTION]...
       kelvane --check [DIR]
The operator's console of a dial-up BBS: a coloured prompt from which one-letter
commands start the BBS, the ten utilities, a shell and the editor, and change
the colours. It works on the four files of the board in the current directory:
extfiles.cnf, kelvane.cnf, COLORS.CHG and UTILS.CNF.

Options:
  -d, --board DIR    run on the board in DIR; the commands run there too
      --check [DIR]  read the board's files (in DIR, else the current directory)
                     exactly as a run would; report what a run would do with
                     them and every problem; runs nothing, touches no terminal
      --charset=SET  how glyphs reach the terminal: utf8, cp437 (the bytes as
                     they are, for a terminal whose font is code page 437) or
                     ascii; without it, utf8 in a UTF-8 locale, else ascii
      --colors=MODE  24bit (the exact PC colours) or 16 (the 16 ANSI colours);
                     without it, what COLORTERM or else the terminal says
      --log FILE     append a line to FILE for every command run: when it
                     started, the command line, how it ended, how long it ran
  -h, --help         show this help and end
  -V, --version      show the version and end

Exit status: 0 after Q or a break; 1 when the first line of kelvane.cnf is
neither YES nor NO; the error number after an error stop; 128+N after signal N;
255 after a fault; 2 for a wrong command line or board directory.
With --check: 0 when a run would go without a stop, 1 when it would stop.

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
