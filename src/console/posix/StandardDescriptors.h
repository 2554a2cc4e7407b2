#pragma once

namespace kelvane {

// Opens /dev/null on each of standard input, output and error that is closed:
// input for reading, the other two for writing. Must run before the program
// opens anything, since the first descriptor it opened would otherwise become
// the missing one (the signal wake-up pipe read as standard input, a data file
// written to as standard output). A closed standard input then reads as an
// input that has ended, and output to a closed one goes nowhere, as it would
// for a command that the program starts.
void OpenClosedStandardDescriptors();

}  // namespace kelvane
