/*
 * Builds the exact bytes expected on redirected standard output, with CR LF line ends, from small
 * pieces that callers join with +. Larger pieces are made of smaller ones: ColorEdit extends
 * ColorScreenText, and DefaultMenu is UtilityMenuText for the default board. Prompts carry a mark
 * in place of the time, so they match only output that went through WithClockMasked.
 */
#include "support/ControlTexts.h"

#include <regex>

namespace kelvane::testing {

const std::string kHelpText =
    "This version's commands are:\r\nB-Load the BBS up\r\nE-External programs\r\n"
    "Q-Quit to DOS\r\nC-Color configuration\r\nS-Shell\r\nT-Text editor\r\n";

const std::string kSwatch(8, '\xDB');

// Text that only resembles a clock stays as it is, so a malformed prompt still fails its
// comparison. For example, 09:05:07:12-31-1999 becomes <clock>, but a minute of 75 is not masked.
std::string WithClockMasked(const std::string& output) {
  static const std::regex clock(R"([0-9]{2}:[0-5][0-9]:[0-5][0-9]:[01][0-9]-[0-3][0-9]-[0-9]{4})");
  return std::regex_replace(output, clock, "<clock>");
}

std::string Prompted(std::string_view reply) {
  return std::string(kPrompt) + std::string(reply) + "\r\n";
}

std::string StopReport(std::string_view message, std::string_view location) {
  return "\r\n" + std::string(message) + " in module KELVANE  at address " + std::string(location) +
         "\r\n";
}

std::string UtilityMenuText(const std::vector<std::string>& commands) {
  std::string text;
  for (int number = 1; number <= 10; ++number) {
    const auto index = static_cast<std::size_t>(number - 1);
    text +=
        std::to_string(number) + ":" + (index < commands.size() ? commands[index] : "") + "\r\n";
  }
  return text + "0:Exit to MAIN\r\nEnter external utility : ";
}

std::string DefaultMenu() { return UtilityMenuText({"echo one", "echo two", "echo three"}); }

std::string ColorScreenText(const std::string& reply) {
  const std::string& swatch = kSwatch;
  return "Prompt Color:" + swatch + "\r\nInput Color:" + swatch + "\r\nText Color:" + swatch +
         "\r\nBorder Color:" + swatch + "\r\nBack Ground Color:" + swatch +
         "\r\n"
         "(P)rompt color change\r\n(I)nput color change\r\n(T)ext color change\r\n"
         "(B)order color change\r\nB(A)ck color change\r\n(Q)uit without saving\r\n"
         "(S)ave and quit\r\nEnter letter to change:" +
         reply + "\r\n";
}

std::string ColorEdit(std::string_view letter, std::string_view number) {
  return ColorScreenText(std::string(letter)) + std::string(kAskForNumber) + std::string(number) +
         "\r\n";
}

const std::vector<std::vector<std::string>>& BbsChain() {
  // NIGHTOWL and "echo after" are the fourth and sixth lines of the default kelvane.cnf in
  // BoardFiles, so a change there must be made here too.
  static const std::vector<std::vector<std::string>> chain = {
      {"-c", "go NIGHTOWL"}, {"-c", "echo after"}, {"-c", "go kelvane"}};
  return chain;
}

}  // namespace kelvane::testing
