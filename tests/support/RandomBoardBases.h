#pragma once

#include <cstddef>
#include <string>

namespace kelvane::testing {

// What the random boards are made of, field by field: the samples each field
// of a random board is taken from (tests/e2e/RandomBoardsE2ETest.cpp), and
// that other tests go through one by one.

// A colour as a text form, with what a run reads it as.
struct ColorText {
  std::string text;
  float value;
  int readError;  // the error its reading stops with; 0 when it is read
};
inline const ColorText kColorTexts[] = {
    {"14", 14, 0},       {" 15 ", 15, 0},       {"7", 7, 0},
    {"1", 1, 0},         {"0", 0, 0},           {"31", 31, 0},
    {"16", 16, 0},       {"32", 32, 0},         {"-1", -1, 0},
    {"40000", 40000, 0}, {"-32769", -32769, 0}, {"1E39", 0, 6},
    {"7.5", 7.5f, 0},    {"15.5", 15.5f, 0},    {"31.499998", 31.499998f, 0},
    {"abc", 0, 0},       {"15abc", 15, 0},      {"1.5%", 0, 13},
    {"1E1", 10, 0},      {".5", 0.5f, 0},       {"-0", 0, 0},
};
inline constexpr std::size_t kSoundColors = 6;  // the first ones: colours every screen takes

// A utility line.
inline const std::string kUtilityBases[] = {
    "echo one",
    "echo two",
    "echo " + std::string(120, 'x'),  // 125 characters: over the limit
    "echo " + std::string(119, 'x'),  // 124
    "\"echo a, b\"",
    "echo a,echo b",
    "echo caf\xE9 \x80\xFF",
    std::string("ec\0ho nul", 9),
    "",
    "   echo padded   ",
    "nosuchprogram x",
};

// The colour switch, the first setting.
inline const std::string kColorSwitchBases[] = {"YES", "YES", "YES", "YES",  "YES", "YES",
                                                "YES", "YES", "YES", "YES",  "YES", "NO",
                                                "NO",  "NO",  "yes", "MAYBE"};

// The BBS argument, the fourth setting.
inline const std::string kBbsArgumentBases[] = {
    "NIGHTOWL", "", "A,B", std::string(122, 'a'), std::string(121, 'a'), "\"X, Y\""};

// The after-BBS and the editor command, the sixth and seventh settings.
inline const std::string kCommandBases[] = {
    "echo after",        "",        "echo " + std::string(120, 'y'), "nosuchedit",
    "ed\xC4t UTILS.CNF", "echo a,b"};

// The whole title file.
inline const std::string kTitleFileBases[] = {
    "Night Owl\r\n",
    "Night Owl",
    "",
    "\r\n",
    std::string(32747, 'T'),
    std::string(32748, 'T'),
    "a,b\r\n",
    "\"Night, Owl\"\r\n",
    "\xDB\xB1 Owl\r\n",
    "Night\x1A Owl\r\n",
    std::string("Ni\0ght\r\n", 8),
};

}  // namespace kelvane::testing
