#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvane::testing {

// What the control program writes on a redirected standard output, piece by
// piece, for the default board of BoardFixture.

inline constexpr std::string_view kBanner =
    "Kelvane 1.00\r\n"
    "Control your BBS system with style!\r\n"
    "Make sure you run the config program first!\r\n";
// The prompt of the default board, its clock masked as WithClockMasked does.
inline constexpr std::string_view kPrompt = "<clock>:Night Owl>";
inline constexpr std::string_view kAskForNumber =
    "Enter color number: (Refer to manual for instructions)\r\n";
extern const std::string kHelpText;
// The eight full blocks of a colour's swatch.
extern const std::string kSwatch;

// Every time and date of a prompt (hh:mm:ss:mm-dd-yyyy) replaced by <clock>.
std::string WithClockMasked(const std::string& output);
// The prompt with a reply typed after it.
std::string Prompted(std::string_view reply);
// The report of an error stop.
std::string StopReport(std::string_view message, std::string_view location);
// The utility menu of these entries, up to its request.
std::string UtilityMenuText(const std::vector<std::string>& commands);
// The menu of the default board.
std::string DefaultMenu();
// The colour editor's screen with a letter typed at its request.
std::string ColorScreenText(const std::string& reply);
// The colour editor with a letter and then a colour number typed.
std::string ColorEdit(std::string_view letter, std::string_view number);

// The commands that the B command runs on the default board.
const std::vector<std::vector<std::string>>& BbsChain();

}  // namespace kelvane::testing
