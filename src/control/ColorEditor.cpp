#include <cstdint>
#include <string_view>

#include "common/KelvaneError.h"
#include "console/screen/ColorRange.h"
#include "control/ColorSteps.h"
#include "control/EntryPoint.h"
#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

constexpr int kLabelColor = 15;
constexpr int kKeyLetterColor = 4;
// Eight full blocks of code page 437.
constexpr std::string_view kSwatch = "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB";

struct MenuLine {
  std::string_view opening;
  std::string_view keyLetter;
  std::string_view rest;
};
constexpr MenuLine kMenuLines[] = {
    {"(", "P", ")rompt color change"}, {"(", "I", ")nput color change"},
    {"(", "T", ")ext color change"},   {"(", "B", ")order color change"},
    {"B(", "A", ")ck color change"},   {"(", "Q", ")uit without saving"},
    {"(", "S", ")ave and quit"}};

void CheckRange(std::int16_t colour, ColorRange range) {
  if (!range.Holds(colour)) RaiseError(errors::kIllegalFunctionCall);
}

// A colour set that the main screen would stop at is refused before the file
// is touched, so a bad number can never reach the colour file and stop every
// later start: error 6 for a number that does not round into 16 bits, error 5
// for one outside what SetColors accepts.
void CheckColorSetForScreen(const ColorSet& colors) {
  const std::int16_t foregrounds[] = {RoundToInteger(colors.prompt), RoundToInteger(colors.input),
                                      RoundToInteger(colors.text)};
  const std::int16_t border = RoundToInteger(colors.border);
  const std::int16_t background = RoundToInteger(colors.background);
  for (std::int16_t foreground : foregrounds) CheckRange(foreground, kForegroundColors);
  CheckRange(border, kBorderColors);
  CheckRange(background, kBackgroundColors);
}

// The two steps of an edit: the request line, then the number into the field.
EntryPoint EditColor(ControlContext& context, EntryPoint entry, float& field) {
  BeginStep(context, entry, 1);
  context.console.screen.PrintLine("Enter color number: (Refer to manual for instructions)");
  BeginStep(context, entry, 2);
  field = context.console.lineInput.ReadNumberReply("");
  return EntryPoint::kDrawColorScreen;
}

}  // namespace

EntryPoint ColorEditor(ControlContext& context) {
  BeginStep(context, EntryPoint::kColorEditor, 1);
  context.files.OpenFile("I", 2, "COLORS.CHG");
  ReadColorSetSteps(context.files, StepsOf(context, EntryPoint::kColorEditor), 2, 2,
                    context.state.workingColors);
  BeginStep(context, EntryPoint::kColorEditor, 7);
  context.files.CloseChannels({2});
  BeginStep(context, EntryPoint::kColorEditor, 8);
  context.console.screen.ClearScreen();
  return EntryPoint::kDrawColorScreen;
}

EntryPoint DrawColorScreen(ControlContext& context) {
  TextScreen& screen = context.console.screen;
  ProgramState& state = context.state;
  const ColorSet& colors = state.workingColors;

  BeginStep(context, EntryPoint::kDrawColorScreen, 1);
  screen.ClearScreen();

  const struct {
    std::string_view label;
    float colour;
  } swatches[] = {{"Prompt Color:", colors.prompt},
                  {"Input Color:", colors.input},
                  {"Text Color:", colors.text},
                  {"Border Color:", colors.border},
                  {"Back Ground Color:", colors.background}};
  std::uint16_t step = 2;
  for (const auto& swatch : swatches) {
    BeginStep(context, EntryPoint::kDrawColorScreen, step++);
    SetForeground(screen, kLabelColor);
    BeginStep(context, EntryPoint::kDrawColorScreen, step++);
    screen.PrintText(swatch.label);
    BeginStep(context, EntryPoint::kDrawColorScreen, step++);
    SetForeground(screen, swatch.colour);
    BeginStep(context, EntryPoint::kDrawColorScreen, step++);
    screen.PrintLine(kSwatch);
  }

  for (const MenuLine& line : kMenuLines) {
    BeginStep(context, EntryPoint::kDrawColorScreen, step++);
    SetForeground(screen, colors.text);
    BeginStep(context, EntryPoint::kDrawColorScreen, step++);
    screen.PrintText(line.opening);
    BeginStep(context, EntryPoint::kDrawColorScreen, step++);
    SetForeground(screen, kKeyLetterColor);
    BeginStep(context, EntryPoint::kDrawColorScreen, step++);
    screen.PrintText(line.keyLetter);
    BeginStep(context, EntryPoint::kDrawColorScreen, step++);
    SetForeground(screen, colors.text);
    BeginStep(context, EntryPoint::kDrawColorScreen, step++);
    screen.PrintLine(line.rest);
  }

  BeginStep(context, EntryPoint::kDrawColorScreen, 64);
  SetForeground(screen, colors.prompt);
  BeginStep(context, EntryPoint::kDrawColorScreen, 65);
  screen.PrintText("Enter letter to change:");
  BeginStep(context, EntryPoint::kDrawColorScreen, 66);
  SetForeground(screen, colors.input);
  BeginStep(context, EntryPoint::kDrawColorScreen, 67);
  state.editorReply = context.console.lineInput.ReadTextReply("");

  const std::string& reply = state.editorReply;
  BeginStep(context, EntryPoint::kDrawColorScreen, 68);
  if (reply == "P" || reply == "p") return EntryPoint::kEditPromptColor;
  BeginStep(context, EntryPoint::kDrawColorScreen, 69);
  if (reply == "I" || reply == "i") return EntryPoint::kEditInputColor;
  BeginStep(context, EntryPoint::kDrawColorScreen, 70);
  if (reply == "T" || reply == "t") return EntryPoint::kEditTextColor;
  BeginStep(context, EntryPoint::kDrawColorScreen, 71);
  if (reply == "B" || reply == "b") return EntryPoint::kEditBorderColor;
  BeginStep(context, EntryPoint::kDrawColorScreen, 72);
  if (reply == "A" || reply == "a") return EntryPoint::kEditBackgroundColor;
  BeginStep(context, EntryPoint::kDrawColorScreen, 73);
  if (reply == "Q" || reply == "q") return EntryPoint::kApplyColors;
  BeginStep(context, EntryPoint::kDrawColorScreen, 74);
  if (reply == "S" || reply == "s") return EntryPoint::kSaveColors;
  BeginStep(context, EntryPoint::kDrawColorScreen, 75);
  return EntryPoint::kDrawColorScreen;
}

EntryPoint EditPromptColor(ControlContext& context) {
  return EditColor(context, EntryPoint::kEditPromptColor, context.state.workingColors.prompt);
}

EntryPoint EditInputColor(ControlContext& context) {
  return EditColor(context, EntryPoint::kEditInputColor, context.state.workingColors.input);
}

EntryPoint EditTextColor(ControlContext& context) {
  return EditColor(context, EntryPoint::kEditTextColor, context.state.workingColors.text);
}

EntryPoint EditBorderColor(ControlContext& context) {
  return EditColor(context, EntryPoint::kEditBorderColor, context.state.workingColors.border);
}

EntryPoint EditBackgroundColor(ControlContext& context) {
  return EditColor(context, EntryPoint::kEditBackgroundColor,
                   context.state.workingColors.background);
}

// The old colour file is never deleted first: the output channel puts the new
// file in its place only once the new contents are on disk, so a failed save
// leaves the old colours whole, and a file that vanished meanwhile is written anew.
EntryPoint SaveColors(ControlContext& context) {
  FileChannels& files = context.files;
  const ColorSet& colors = context.state.workingColors;
  BeginStep(context, EntryPoint::kSaveColors, 1);
  CheckColorSetForScreen(colors);
  BeginStep(context, EntryPoint::kSaveColors, 2);
  files.OpenFile("o", 2, "colors.chg");
  const float values[] = {colors.prompt, colors.input, colors.text, colors.border,
                          colors.background};
  std::uint16_t step = 3;
  for (float value : values) {
    BeginStep(context, EntryPoint::kSaveColors, step++);
    files.SelectOutput(2);
    files.WriteNumberLine(value);
  }
  BeginStep(context, EntryPoint::kSaveColors, 8);
  files.ResetFiles();
  return EntryPoint::kMainScreen;
}

}  // namespace kelvane
