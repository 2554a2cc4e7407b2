/*
 * Reads the board's files field by field into the program's state, a numbered step for each read.
 * Each reader opens its file, fills its target and closes the channel they all share, ready for
 * the next. ReadLiveColors leaves its fields to ReadColorSetSteps, which the colour editor calls
 * on a channel it opens itself.
 */
#include "control/BoardReading.h"

#include "control/Board.h"
#include "control/BoardColors.h"
#include "control/ReadStatement.h"

namespace kelvane {

void ReadUtilityList(FileChannels& files, UtilityCommands& commands, StepCounter& steps) {
  steps.Begin();
  files.OpenFile("I", kBoardReadChannel, kUtilityListFile);
  // Taken before the loop, so every pass reuses both numbers and the closing keeps its own however
  // soon the list ends: in a fresh count 2, 3 and 4.
  const StepCounter::Reserved endTest = steps.Reserve();
  const StepCounter::Reserved read = steps.Reserve();
  for (int number = 1; number <= UtilityCommands::kCount; ++number) {
    steps.Begin(endTest);
    // A file of three fields leaves commands 4 to 10 as they were; nothing here clears them.
    if (files.AtEndOfFile(kBoardReadChannel) != 0) break;
    steps.Begin(read);
    steps.BeforeField();
    ReadTextStatement(files, kBoardReadChannel, commands[number]);
  }
  steps.Begin();
  files.CloseChannels({kBoardReadChannel});
}

void ReadSystemSettings(FileChannels& files, SystemSettings& settings, StepCounter& steps) {
  steps.Begin();
  files.OpenFile("i", kBoardReadChannel, kSettingsFile);
  for (const SettingLine& line : kSettingLines) {
    steps.Begin();
    steps.BeforeField();
    ReadTextStatement(files, kBoardReadChannel, settings.*line.value);
  }
  steps.Begin();
  files.CloseChannels({kBoardReadChannel});
}

void ReadLiveColors(FileChannels& files, ColorSet& colors, StepCounter& steps) {
  steps.Begin();
  files.OpenFile("I", kBoardReadChannel, kColorFile);
  ReadColorSetSteps(files, steps, kBoardReadChannel, colors);
  steps.Begin();
  files.CloseChannels({kBoardReadChannel});
}

void ReadTitle(FileChannels& files, std::string& title, StepCounter& steps) {
  steps.Begin();
  files.OpenFile("I", kBoardReadChannel, kTitleFile);
  steps.Begin();
  steps.BeforeField();
  ReadTextStatement(files, kBoardReadChannel, title);
  steps.Begin();
  files.CloseChannels({kBoardReadChannel});
}

void ReadColorSetSteps(FileChannels& files, StepCounter& steps, int channel, ColorSet& target) {
  for (const ColorField& field : kColorFields) {
    steps.Begin();
    steps.BeforeField();
    ReadNumberStatement(files, channel, target.*field.value);
  }
}

}  // namespace kelvane
