#pragma once

#include <cstdint>

#include "control/ControlContext.h"

namespace kelvane {

// The labelled entry points of the control program. Each runs its steps and
// returns the entry point to go on with; kEnd and kEndRefused end the run.
//
// The numbers are fixed: an error report names the failing step by its error
// location, segment = the number of the entry point the step belongs to,
// offset = the number of the step within that entry point, counted from 1 in
// the order the steps stand in the code (EntrySteps counts them). A step inside
// a loop keeps its number on every pass. So 0003:0001 is the opening of the
// colour file in ReloadColors, 0005:0009 the reading of the reply at the
// command prompt.
enum class EntryPoint : std::uint16_t {
  kStartUp = 1,
  kMainScreen = 2,
  kReloadColors = 3,
  kApplyColors = 4,
  kShowPrompt = 5,
  kBbsCommand = 6,
  kEditorCommand = 7,
  kHelpCommand = 8,
  kColorEditor = 9,
  kDrawColorScreen = 10,
  kEditPromptColor = 11,
  kEditInputColor = 12,
  kEditTextColor = 13,
  kEditBorderColor = 14,
  kEditBackgroundColor = 15,
  kSaveColors = 16,
  kUtilityMenu = 17,
  kRunUtility = 18,
  kEnd = 19,         // the normal end after "Q": exit status 0
  kEndRefused = 20,  // the first settings line was neither YES nor NO: status 1
};

// StartUp.cpp
EntryPoint RunStartUp(ControlContext& context);

// MainLoop.cpp
EntryPoint MainScreen(ControlContext& context);
EntryPoint ReloadColors(ControlContext& context);
EntryPoint ApplyColors(ControlContext& context);
EntryPoint ShowPrompt(ControlContext& context);
EntryPoint BbsCommand(ControlContext& context);
EntryPoint EditorCommand(ControlContext& context);
EntryPoint HelpCommand(ControlContext& context);

// ColorEditor.cpp
EntryPoint ColorEditor(ControlContext& context);
EntryPoint DrawColorScreen(ControlContext& context);
EntryPoint EditPromptColor(ControlContext& context);
EntryPoint EditInputColor(ControlContext& context);
EntryPoint EditTextColor(ControlContext& context);
EntryPoint EditBorderColor(ControlContext& context);
EntryPoint EditBackgroundColor(ControlContext& context);
EntryPoint SaveColors(ControlContext& context);

// UtilityMenu.cpp
EntryPoint UtilityMenu(ControlContext& context);
EntryPoint RunUtility(ControlContext& context);

}  // namespace kelvane
