#pragma once

#include <array>
#include <cassert>
#include <string>

namespace kelvane {

// The seven lines of kelvane.cnf, in their order in the file.
struct SystemSettings {
  std::string colorSwitch;  // "YES" or "NO": how start-up goes on
  std::string line2;
  std::string line3;
  std::string bbsArgument;  // appended to "go " for the first BBS command line
  std::string line5;
  std::string afterBbsCommand;
  std::string editorCommand;
};

// Five colour numbers as read from the colour file; each is rounded to an
// integer where it is used, so 7.5 is kept as 7.5 and shows as 8.
struct ColorSet {
  float prompt = 0.0f;
  float input = 0.0f;
  float text = 0.0f;
  float border = 0.0f;
  float background = 0.0f;
};

// The ten utility command lines, numbered 1 to 10 as the menu shows them.
class UtilityCommands {
 public:
  static constexpr int kCount = 10;
  std::string& operator[](int number) {
    assert(number >= 1 && number <= kCount);
    return entries[static_cast<std::size_t>(number - 1)];
  }
  const std::string& operator[](int number) const {
    assert(number >= 1 && number <= kCount);
    return entries[static_cast<std::size_t>(number - 1)];
  }

 private:
  std::array<std::string, kCount> entries;
};

// Every value of the control program. It exists from the start with empty texts
// and zero numbers and lives for the whole run.
struct ProgramState {
  UtilityCommands utilityCommands;
  float pauseCounter = 0.0f;
  SystemSettings settings;
  ColorSet liveColors;
  ColorSet workingColors;
  std::string promptLine;
  std::string commandReply;
  std::string editorReply;
  std::string utilityReply;
  // The number of the utility whose command line utilityReply holds once one
  // is chosen: the record of what is run names it.
  int chosenUtility = 0;
};

}  // namespace kelvane
