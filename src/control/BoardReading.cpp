#include "control/BoardReading.h"

#include "control/ReadStatement.h"

namespace kelvane {

void ReadUtilityList(FileChannels& files, UtilityCommands& commands, const ReadingWatch& watch) {
  watch.beforeStep(3);
  files.OpenFile("I", 1, "extfiles.cnf");
  for (int number = 1; number <= UtilityCommands::kCount; ++number) {
    watch.beforeStep(4);
    if (files.AtEndOfFile(1) != 0) break;
    watch.beforeStep(5);
    watch.beforeField();
    ReadTextStatement(files, 1, commands[number]);
  }
  watch.beforeStep(6);
  files.CloseChannels({1});
}

void ReadSystemSettings(FileChannels& files, SystemSettings& settings, const ReadingWatch& watch) {
  watch.beforeStep(13);
  files.OpenFile("i", 1, "kelvane.cnf");
  std::string* const fields[] = {&settings.colorSwitch,  &settings.line2, &settings.line3,
                                 &settings.bbsArgument,  &settings.line5, &settings.afterBbsCommand,
                                 &settings.editorCommand};
  std::uint16_t step = 14;
  for (std::string* field : fields) {
    watch.beforeStep(step++);
    watch.beforeField();
    ReadTextStatement(files, 1, *field);
  }
  watch.beforeStep(21);
  files.CloseChannels({1});
}

void ReadLiveColors(FileChannels& files, ColorSet& colors, const ReadingWatch& watch) {
  watch.beforeStep(1);
  files.OpenFile("I", 1, "COLORS.CHG");
  ReadColorSetSteps(files, watch, 2, 1, colors);
  watch.beforeStep(7);
  files.CloseChannels({1});
}

void ReadTitle(FileChannels& files, std::string& title, const ReadingWatch& watch) {
  watch.beforeStep(1);
  files.OpenFile("I", 1, "UTILS.CNF");
  watch.beforeStep(2);
  watch.beforeField();
  ReadTextStatement(files, 1, title);
  watch.beforeStep(3);
  files.CloseChannels({1});
}

void ReadColorSetSteps(FileChannels& files, const ReadingWatch& watch, std::uint16_t firstStep,
                       int channel, ColorSet& target) {
  float* const fields[] = {&target.prompt, &target.input, &target.text, &target.border,
                           &target.background};
  std::uint16_t step = firstStep;
  for (float* field : fields) {
    watch.beforeStep(step++);
    watch.beforeField();
    ReadNumberStatement(files, channel, *field);
  }
}

}  // namespace kelvane
