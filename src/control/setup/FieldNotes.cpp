/*
 * Makes the coloured lines that tell the sysop about a value while it is typed. FieldNotes takes
 * the field's kind from BoardFields(), has WhatItDoes show the value at work, then asks the draft
 * whether the value can be written and, only if it can, what problems it has. Nothing is kept
 * between calls: the typed value travels beside the draft, which is passed as const. Where showing
 * a value fails with a KelvaneError, that line is left out, so a half-typed value does not end the
 * screen.
 */
#include "control/setup/FieldNotes.h"

#include <optional>

#include "common/KelvaneError.h"
#include "control/Board.h"
#include "control/BoardColors.h"
#include "control/ColorEditorLook.h"
#include "control/PromptCommands.h"
#include "control/check/ValueChecks.h"
#include "control/setup/BoardFields.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

int Rounded(float colour) { return RoundToInteger(colour); }

std::optional<NoteLine> PromptShown(std::string_view title, const ColorSet& colors,
                                    const PromptClock& clock) {
  const std::optional<std::string> prompt = PromptAsShown(title, clock);
  if (!prompt) return std::nullopt;
  return NoteLine{{Rounded(colors.text), "The prompt: "}, {Rounded(colors.prompt), *prompt}};
}

// The command is built by MakeCommandLine itself, from settings that hold the typed argument and
// are otherwise at their defaults, so the draft's other fields play no part in what is shown.
std::optional<NoteLine> BbsRun(std::string_view argument, const ColorSet& colors) {
  SystemSettings settings;
  settings.bbsArgument = argument;
  try {
    return NoteLine{{Rounded(colors.text), "B runs first: "},
                    {Rounded(colors.input), MakeCommandLine(kBbsLines[0], settings).text}};
  } catch (const KelvaneError&) {
    return std::nullopt;
  }
}

std::optional<NoteLine> StartShown(std::string_view colorSwitch, const ColorSet& colors) {
  SystemSettings settings;
  settings.colorSwitch = colorSwitch;
  switch (StartBranchOf(settings)) {
    case StartBranch::kMainScreen:
      return NoteLine{{Rounded(colors.text), "YES: the start goes straight to the prompt"}};
    case StartBranch::kEditorFirst:
      return NoteLine{{Rounded(colors.text),
                       "NO: the start runs the editor command first, then shows the prompt"}};
    // A refused switch has no start to describe, so no line comes from here; what is wrong with it
    // is left to the problems FieldNotes lists.
    case StartBranch::kRefused:
      break;
  }
  return std::nullopt;
}

std::optional<NoteLine> WhatItDoes(const BoardField& info, std::string_view value,
                                   const ColorSet& colors, const PromptClock& clock) {
  switch (info.kind) {
    case FieldKind::kColor:
      return SwatchLine(info.index, value, colors);
    case FieldKind::kTitle:
      return PromptShown(value, colors, clock);
    case FieldKind::kBbsArgument:
      return BbsRun(value, colors);
    case FieldKind::kColorSwitch:
      return StartShown(value, colors);
    case FieldKind::kCommandLine:
    case FieldKind::kKeptText:
      break;
  }
  return std::nullopt;
}

}  // namespace

// The swatch is drawn as the colour editor draws every swatch: as a
// foreground, so a background of 8 to 15 shows bright here.
std::optional<int> SwatchColor(std::string_view text) {
  const ParsedNumber parsed = ParseNumber(text);
  // The number is judged as a prompt colour whichever field it was typed for, because the swatch
  // is drawn as a foreground. The test is made on the number as read, before rounding.
  if (parsed.error != 0 || ColorFaultOf(kPromptColor, parsed.value)) return std::nullopt;
  return Rounded(parsed.value);
}

std::optional<std::string> PromptAsShown(std::string_view title, const PromptClock& clock) {
  try {
    return PromptLine(clock.time, clock.date, title) + std::string(kPromptMark);
  } catch (const KelvaneError&) {
    return std::nullopt;
  }
}

std::optional<NoteLine> SwatchLine(std::size_t colour, std::string_view text,
                                   const ColorSet& colors) {
  const ParsedNumber parsed = ParseNumber(text);
  if (parsed.error != 0) return std::nullopt;
  NoteLine line{{kLabelColor, std::string(kSwatchLabels[colour])}};
  // A number that is no foreground colour loses only its swatch; the label and the description
  // still show. The description is given the number as read, not the rounded one.
  if (const std::optional<int> swatch = SwatchColor(text)) {
    line.push_back({*swatch, std::string(kSwatch)});
  }
  // Appended to the blank rather than added before it: GCC 12 takes a text
  // put in front of a string for an overlapping copy (-Wrestrict).
  std::string description(" ");
  description += ColorDescription(colour, parsed.value);
  line.push_back({Rounded(colors.text), std::move(description)});
  return line;
}

std::vector<NoteLine> FieldNotes(const BoardDraft& draft, std::size_t field, std::string_view value,
                                 const ColorSet& colors, const PromptClock& clock) {
  const BoardField& info = BoardFields()[field];
  std::vector<NoteLine> notes;
  if (std::optional<NoteLine> line = WhatItDoes(info, value, colors, clock)) {
    notes.push_back(std::move(*line));
  }
  if (const std::optional<std::string> refusal = draft.RefusalOf(field, value)) {
    notes.push_back(
        {{kStopColor, "cannot be written so that a run reads it as typed: " + *refusal}});
    // A value that cannot be written never reaches the file as typed, so the checks on it are not
    // asked for.
    return notes;
  }
  const std::vector<ValueProblem> problems = draft.ProblemsOf(field, value);
  for (const ValueProblem& problem : problems) {
    notes.push_back({{problem.effect == Effect::kGoesOn ? kWarningColor : kStopColor,
                      ProblemSentence(problem)}});
  }
  // With this line the result is never empty: it holds a refusal, at least one problem, or this.
  if (problems.empty()) notes.push_back({{kFineColor, "--check finds nothing wrong with it"}});
  return notes;
}

}  // namespace kelvane
