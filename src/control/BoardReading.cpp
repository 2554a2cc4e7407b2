/*
 * Reads the board's files field by field into the caller's state, opening and closing the channel
 * around the fields. The watch is called before each action, so an error thrown by an open, read
 * or close belongs to the step just announced. The step numbers are part of the error locations,
 * so adding or moving a step shifts those after it.
 */
#include "control/BoardReading.h"

#include "control/Board.h"
#include "control/BoardColors.h"
#include "control/ReadStatement.h"

namespace kelvane {

void ReadUtilityList(FileChannels& files, UtilityCommands& commands, const ReadingWatch& watch) {
  watch.beforeStep(3);
  files.OpenFile("I", kBoardReadChannel, kUtilityListFile);
  for (int number = 1; number <= UtilityCommands::kCount; ++number) {
    watch.beforeStep(4);
    // Entries past the end of the file keep what they held. With three fields the steps run 3,
    // then 4 and 5 three times, 4 again, and 6.
    if (files.AtEndOfFile(kBoardReadChannel) != 0) break;
    watch.beforeStep(5);
    watch.beforeField();
    ReadTextStatement(files, kBoardReadChannel, commands[number]);
  }
  watch.beforeStep(6);
  files.CloseChannels({kBoardReadChannel});
}

void ReadSystemSettings(FileChannels& files, SystemSettings& settings, const ReadingWatch& watch) {
  watch.beforeStep(13);
  files.OpenFile("i", kBoardReadChannel, kSettingsFile);
  std::uint16_t step = 14;
  for (const SettingLine& line : kSettingLines) {
    watch.beforeStep(step++);
    watch.beforeField();
    ReadTextStatement(files, kBoardReadChannel, settings.*line.value);
  }
  // One past the last field's step: seven fields take 14 to 20, so the close is 21.
  watch.beforeStep(step);
  files.CloseChannels({kBoardReadChannel});
}

void ReadLiveColors(FileChannels& files, ColorSet& colors, const ReadingWatch& watch) {
  watch.beforeStep(1);
  files.OpenFile("I", kBoardReadChannel, kColorFile);
  ReadColorSetSteps(files, watch, 2, kBoardReadChannel, colors);
  watch.beforeStep(static_cast<std::uint16_t>(2 + kColorFields.size()));
  files.CloseChannels({kBoardReadChannel});
}

void ReadTitle(FileChannels& files, std::string& title, const ReadingWatch& watch) {
  watch.beforeStep(1);
  files.OpenFile("I", kBoardReadChannel, kTitleFile);
  watch.beforeStep(2);
  watch.beforeField();
  ReadTextStatement(files, kBoardReadChannel, title);
  watch.beforeStep(3);
  files.CloseChannels({kBoardReadChannel});
}

// Leaves opening and closing to the caller, so the colour editor can use it on its own channel.
void ReadColorSetSteps(FileChannels& files, const ReadingWatch& watch, std::uint16_t firstStep,
                       int channel, ColorSet& target) {
  std::uint16_t step = firstStep;
  for (const ColorField& field : kColorFields) {
    watch.beforeStep(step++);
    watch.beforeField();
    ReadNumberStatement(files, channel, target.*field.value);
  }
}

}  // namespace kelvane
