#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "control/ProgramState.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// What a reading of a board file tells its caller as it goes: before each of
// its steps, with the step's number (a run starts its step there: the poll,
// the error location), and before each field it reads (the configuration check
// notes there where in the file the field begins).
struct ReadingWatch {
  std::function<void(std::uint16_t step)> beforeStep;
  std::function<void()> beforeField = [] {};
};

// How the control program reads each file of the board, step by step, and the
// one place that says so: a run and the configuration check both read through
// these, so the check finds what a run finds.

// extfiles.cnf on channel 1: up to ten fields, each after an end test that
// stops the list. The start-up's steps 3 to 6.
void ReadUtilityList(FileChannels& files, UtilityCommands& commands, const ReadingWatch& watch);

// kelvane.cnf on channel 1: exactly seven fields, no end test. The start-up's
// steps 13 to 21.
void ReadSystemSettings(FileChannels& files, SystemSettings& settings, const ReadingWatch& watch);

// COLORS.CHG on channel 1: five numbers. ReloadColors' steps 1 to 7.
void ReadLiveColors(FileChannels& files, ColorSet& colors, const ReadingWatch& watch);

// UTILS.CNF on channel 1: its first field. ShowPrompt's steps 1 to 3.
void ReadTitle(FileChannels& files, std::string& title, const ReadingWatch& watch);

// The five read statements that fill a colour set from the colour file open on
// a channel, in the file's order (prompt, input, text, border, background).
// They are the steps firstStep to firstStep + 4.
void ReadColorSetSteps(FileChannels& files, const ReadingWatch& watch, std::uint16_t firstStep,
                       int channel, ColorSet& target);

}  // namespace kelvane
