#include <cstdint>
#include <string_view>

#include "common/KelvaneError.h"
#include "control/Board.h"
#include "control/BoardColors.h"
#include "control/BoardReading.h"
#include "control/ColorEditorLook.h"
#include "control/ColorSteps.h"
#include "control/EntryPoint.h"
#include "control/EntrySteps.h"
#include "control/ReplyTexts.h"

namespace kelvane {
namespace {

// The menu of the colour screen, a line for each letter, and what the letter
// leads to: the replies are compared line by line, one step a line.
struct MenuLine {
  std::string_view opening;
  // The key letter, drawn in its own colour, and the reply in either case.
  ReplyTexts reply;
  std::string_view rest;
  EntryPoint next;
};
constexpr MenuLine kMenuLines[] = {
    {"(", {"P", "p"}, ")rompt color change", EntryPoint::kEditPromptColor},
    {"(", {"I", "i"}, ")nput color change", EntryPoint::kEditInputColor},
    {"(", {"T", "t"}, ")ext color change", EntryPoint::kEditTextColor},
    {"(", {"B", "b"}, ")order color change", EntryPoint::kEditBorderColor},
    {"B(", {"A", "a"}, ")ck color change", EntryPoint::kEditBackgroundColor},
    {"(", {"Q", "q"}, ")uit without saving", EntryPoint::kApplyColors},
    {"(", {"S", "s"}, ")ave and quit", EntryPoint::kSaveColors}};

// The two steps of an edit: the request line, then the number into the field.
EntryPoint EditColor(ControlContext& context, EntryPoint entry, float& field) {
  EntrySteps steps(context, entry);
  steps.Begin();
  context.console.screen.PrintLine("Enter color number: (Refer to manual for instructions)");
  steps.Begin();
  field = context.console.lineInput.ReadNumberReply("");
  return EntryPoint::kDrawColorScreen;
}

}  // namespace

EntryPoint ColorEditor(ControlContext& context) {
  EntrySteps steps(context, EntryPoint::kColorEditor);
  steps.Begin();
  context.files.OpenFile("I", kEditorChannel, kColorFile);
  ReadColorSetSteps(context.files, steps, kEditorChannel, context.state.workingColors);
  steps.Begin();
  context.files.CloseChannels({kEditorChannel});
  steps.Begin();
  context.console.screen.ClearScreen();
  return EntryPoint::kDrawColorScreen;
}

EntryPoint DrawColorScreen(ControlContext& context) {
  TextScreen& screen = context.console.screen;
  ProgramState& state = context.state;
  const ColorSet& colors = state.workingColors;
  EntrySteps steps(context, EntryPoint::kDrawColorScreen);

  steps.Begin();
  screen.ClearScreen();

  for (std::size_t field = 0; field < kColorFields.size(); ++field) {
    steps.Begin();
    SetForeground(screen, kLabelColor);
    steps.Begin();
    screen.PrintText(kSwatchLabels[field]);
    steps.Begin();
    SetForeground(screen, colors.*kColorFields[field].value);
    steps.Begin();
    screen.PrintLine(kSwatch);
  }

  for (const MenuLine& line : kMenuLines) {
    steps.Begin();
    SetForeground(screen, colors.text);
    steps.Begin();
    screen.PrintText(line.opening);
    steps.Begin();
    SetForeground(screen, kKeyLetterColor);
    steps.Begin();
    screen.PrintText(line.reply.text);
    steps.Begin();
    SetForeground(screen, colors.text);
    steps.Begin();
    screen.PrintLine(line.rest);
  }

  steps.Begin();
  SetForeground(screen, colors.prompt);
  steps.Begin();
  screen.PrintText("Enter letter to change:");
  steps.Begin();
  SetForeground(screen, colors.input);
  steps.Begin();
  state.editorReply = context.console.lineInput.ReadTextReply("");

  for (const MenuLine& line : kMenuLines) {
    steps.Begin();
    if (line.reply.Match(state.editorReply)) return line.next;
  }
  steps.Begin();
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

// A colour set that a later start would stop at, as it reads back what is
// written, is refused before the file is touched. The old colour file is never
// deleted first: the output channel puts the new file in its place only once
// the new contents are on disk, so a failed save leaves the old colours whole,
// and a file that vanished meanwhile is written anew.
EntryPoint SaveColors(ControlContext& context) {
  FileChannels& files = context.files;
  const ColorSet& colors = context.state.workingColors;
  EntrySteps steps(context, EntryPoint::kSaveColors);
  steps.Begin();
  CheckColorSetForSave(colors);
  steps.Begin();
  files.OpenFile("o", kEditorChannel, kSavedColorFile);
  for (const ColorField& field : kColorFields) {
    steps.Begin();
    files.SelectOutput(kEditorChannel);
    files.WriteNumberLine(colors.*field.value);
  }
  steps.Begin();
  files.ResetFiles();
  return EntryPoint::kMainScreen;
}

}  // namespace kelvane
