#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/ProgramState.h"
#include "control/check/BoardCheckHost.h"
#include "control/check/BoardProblems.h"

namespace kelvane {

// The board check's rules for one value at a time: what the check says of a
// command line, a colour, the colour switch or the title wherever the value
// comes from, a board file or a sysop typing it into the setup. The file
// checkers add the file and the line.

// A value or a word of one in double quotes, as the check's sentences name it.
std::string InQuotes(std::string_view text);

// One problem of one value: the BoardProblem without its place.
struct ValueProblem {
  std::string what;
  Effect effect = Effect::kGoesOn;
  RunStage stage = RunStage::kCommands;
  // How the run ends there: its error number and message, or the refusal.
  std::string stop;
  int exitStatus = 0;
};

// The problem as the check's report says it after FILE:LINE: and a blank:
// what is wrong and how a run takes it. ofAFile: whether the problem is of a
// board file's value (a run stops "when it runs it") or the program's own
// ("when it runs a command").
std::string ProblemSentence(const ValueProblem& problem, bool ofAFile = true);

// A command line of the board as the run hands it to the interpreter: over the
// 124 characters of a command line (a stop when it is run, at the start when
// runsAtStart), its program not found on PATH, and what will not run on this
// machine as it did under DOS (a drive letter, backslashes in a path, a
// program named with .EXE, .BAT or .COM). label names it in a sentence:
// "utility 3", "the editor command".
std::vector<ValueProblem> CommandLineProblems(const std::string& command, std::string_view label,
                                              const BoardCheckHost& host, bool runsAtStart);

// The BBS argument as the first command line of B makes it from it ("go "
// followed by it): too long to be made, and the problems of that command line.
std::vector<ValueProblem> BbsArgumentProblems(const std::string& bbsArgument,
                                              const BoardCheckHost& host);

// The colour switch, the first setting: a stop at the start unless YES or NO.
std::optional<ValueProblem> ColorSwitchProblem(const std::string& colorSwitch,
                                               const BoardCheckHost& host);

// A colour as the screen takes it when it stands alone (field: an index of
// kColorFields): a stop where it is set when the screen does not take it, and
// a warning when a save would write it as a number that reads back as one the
// screen does not take.
std::vector<ValueProblem> ColorValueProblems(std::size_t field, float value);

// The stop of a colour that the screen does not take where it is set, with
// the error it stops with (ColorFaultOf).
ValueProblem ColorStopProblem(std::size_t field, MessageKey key);

// A colour field's text as the number reader delimits it: a warning when it
// is not wholly a number (abc, 12abc, an empty field), which a run reads as
// the number it begins with, 0 when there is none, without a word.
std::optional<ValueProblem> ColorTextProblem(std::size_t field, std::string_view text,
                                             const BoardCheckHost& host);

// A colour number as the check lists it: the number, what the screen takes it
// as, the colour's name ("7.5, taken as 8, dark grey").
std::string ColorDescription(std::size_t field, float value);

// The title: a stop when the prompt line made with it passes the 32,767 bytes
// of a text; else a warning when the prompt, its mark and the reply's first
// letter do not fit the 80 columns of a usual screen (the prompt then runs on
// into the rows below).
std::optional<ValueProblem> TitleProblem(const std::string& title);

}  // namespace kelvane
