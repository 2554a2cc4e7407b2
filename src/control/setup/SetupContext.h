#pragma once

#include <string>

#include "console/process/ConsoleServices.h"
#include "control/setup/BoardDraft.h"
#include "control/setup/FieldNotes.h"
#include "control/setup/SetupLook.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// What every screen of the configuration program works on.
struct SetupContext {
  ConsoleServices& console;
  FileChannels& files;
  BoardDraft& draft;
  // The board's directory as the sysop named it, for the main screen.
  std::string boardName;
  // What the last action did, one sentence shown on the next screen drawn,
  // in its colour; empty when there is nothing to tell.
  std::string status;
  int statusColor = kFineColor;

  // The screen drawn in the colours the draft's colour fields now hold.
  SetupLook Look() { return SetupLook(console.screen, SetupColors(draft)); }
  void Tell(std::string sentence, int colour) {
    status = std::move(sentence);
    statusColor = colour;
  }
};

// Draws a note line from the print position on, cut at the end of the row.
void DrawNoteLine(SetupLook& look, const NoteLine& line);

// The status line, when there is one, then the question; returns the reply
// as the line input reads a text item (blanks around it cut).
std::string AskForLetter(SetupContext& setup, SetupLook& look, std::string_view question);

// A field's label with its first letter in upper case, for a heading.
std::string Capitalized(std::string_view label);

}  // namespace kelvane
