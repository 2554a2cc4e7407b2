#pragma once

#include <string>

#include "control/ProgramState.h"
#include "control/StepCounter.h"
#include "datafiles/FileChannels.h"

namespace kelvane {

// How the control program reads each file of the board, step by step, and the
// one place that says so: a run and the configuration check both read through
// these, so the check finds what a run finds. Each reading's steps are steps of
// the entry point it runs in: they take the numbers its count hands out next.

// extfiles.cnf on channel 1: up to ten fields, each after an end test that
// stops the list. Four steps: the opening, the end test, the read, the closing.
void ReadUtilityList(FileChannels& files, UtilityCommands& commands, StepCounter& steps);

// kelvane.cnf on channel 1: exactly seven fields, no end test. Nine steps: the
// opening, a read for each field, the closing.
void ReadSystemSettings(FileChannels& files, SystemSettings& settings, StepCounter& steps);

// COLORS.CHG on channel 1: five numbers. Seven steps: the opening, a read for
// each colour, the closing.
void ReadLiveColors(FileChannels& files, ColorSet& colors, StepCounter& steps);

// UTILS.CNF on channel 1: its first field. Three steps: the opening, the read,
// the closing.
void ReadTitle(FileChannels& files, std::string& title, StepCounter& steps);

// The five read statements that fill a colour set from the colour file open on
// a channel, in the file's order (prompt, input, text, border, background), a
// step each.
void ReadColorSetSteps(FileChannels& files, StepCounter& steps, int channel, ColorSet& target);

}  // namespace kelvane
