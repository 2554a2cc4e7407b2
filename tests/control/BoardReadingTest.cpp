#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/BoardReading.h"
#include "support/BoardFixture.h"

namespace kelvane::testing {
namespace {

// A count that notes the steps begun and the fields read, after two steps of
// the entry point the reading runs in.
class RecordedSteps final : public StepCounter {
 public:
  RecordedSteps() {
    Begin();
    Begin();
    begun.clear();
  }
  void BeforeField() override { ++fields; }

  std::vector<Number> begun;
  int fields = 0;

 private:
  void Begun(Number step) override { begun.push_back(step); }
};

void ReadUtilities(FileChannels& files, StepCounter& steps) {
  UtilityCommands commands;
  ReadUtilityList(files, commands, steps);
}

// Each reading's steps follow the two before it: the opening, then its reads
// (an end test before each of the utility list's, all under one number each),
// then the closing; the count goes on after them.
TEST(BoardReading, NumbersItsStepsOnFromTheStepsBeforeIt) {
  using Steps = std::vector<StepCounter::Number>;
  const struct {
    std::string name;
    BoardFiles files;
    std::function<void(FileChannels&, StepCounter&)> read;
    Steps begun;
    int fields;
    StepCounter::Number next;
  } cases[] = {
      {"three utilities and the end test that ends the list",
       {},
       ReadUtilities,
       {3, 4, 5, 4, 5, 4, 5, 4, 6},
       3,
       7},
      {"ten utilities: no end test after the tenth",
       {.extfiles = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n"},
       ReadUtilities,
       {3, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 6},
       10,
       7},
      {"the settings, a step for each",
       {},
       [](FileChannels& files, StepCounter& steps) {
         SystemSettings settings;
         ReadSystemSettings(files, settings, steps);
       },
       {3, 4, 5, 6, 7, 8, 9, 10, 11},
       7,
       12},
      {"the colours",
       {},
       [](FileChannels& files, StepCounter& steps) {
         ColorSet colors;
         ReadLiveColors(files, colors, steps);
       },
       {3, 4, 5, 6, 7, 8, 9},
       5,
       10},
      {"the title",
       {},
       [](FileChannels& files, StepCounter& steps) {
         std::string title;
         ReadTitle(files, title, steps);
       },
       {3, 4, 5},
       1,
       6},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const BoardFixture board(test.files);
    FileChannels files;
    RecordedSteps steps;
    test.read(files, steps);
    EXPECT_EQ(steps.begun, test.begun);
    EXPECT_EQ(steps.fields, test.fields);
    EXPECT_EQ(steps.Next(), test.next);
  }
}

}  // namespace
}  // namespace kelvane::testing
