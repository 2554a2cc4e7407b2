#pragma once

#include <string>

#include "datafiles/FileChannel.h"

namespace kelvane {

// Reads one number field from an input channel: it runs to a blank, a comma,
// a CR or the end of the data, and its text is read by ParseNumber, whose
// error, if it has one, is raised.
void ReadNumberFieldFrom(FileChannel& channel, float& target);

// The text of the next number field as ReadNumberFieldFrom delimits it, before
// it is read as a number: what the board check tells of a colour field.
void ReadNumberFieldTextFrom(FileChannel& channel, std::string& target);

// The line that a number is written as: its number text, one blank, CR LF.
std::string NumberLine(float value);

// The number that NumberLine(value) reads back as: its text has at most 7
// significant digits, so it may differ from value (31.499998 is written as
// 31.5). A text that does not read back raises its error.
float NumberAsReadBack(float value);

}  // namespace kelvane
