/*
 * Four tables of inputs with the exact bytes, error message, location and exit status expected for
 * each. A table is a function-local static, built on the first call and then returned by
 * reference, so callers may hold on to it and its cases for the rest of the run. The expected
 * screens are put together from the pieces in ControlTexts, so a change to a text there moves
 * these expectations with it. Some of those pieces are namespace-scope strings of another source
 * file, so the first call belongs after static initialisation.
 */
#include "support/ControlCases.h"

#include "support/ControlTexts.h"

namespace kelvane::testing {

const std::vector<FileStopCase>& FileStopCases() {
  // The text before the report shows how far start-up came: a stop in extfiles.cnf expects
  // nothing, because that list is read before the banner, and the other files expect the whole
  // banner. In the list "a", CR LF and three blanks, the blanks keep the list from being at its
  // end but hold no field, hence error 62 and not a list of one entry.
  static const std::vector<FileStopCase> cases = {
      {"no utility list", "extfiles.cnf", std::nullopt, "", "File not found", "0001:0003", 53},
      {"no settings", "kelvane.cnf", std::nullopt, std::string(kBanner), "File not found",
       "0001:000D", 53},
      {"no colour file", "COLORS.CHG", std::nullopt, std::string(kBanner), "File not found",
       "0003:0001", 53},
      {"no title file", "UTILS.CNF", std::nullopt, std::string(kBanner), "File not found",
       "0005:0001", 53},
      {"utility list ending in blanks", "extfiles.cnf", "a\r\n   ", "", "Input past end of file",
       "0001:0005", 62},
      {"three settings", "kelvane.cnf", "YES\r\nCOM1\r\n38400\r\n", std::string(kBanner),
       "Input past end of file", "0001:0011", 62},
      {"four colours", "COLORS.CHG", " 14 \r\n 15 \r\n 7 \r\n 1 \r\n", std::string(kBanner),
       "Input past end of file", "0003:0006", 62},
      {"empty title file", "UTILS.CNF", "", std::string(kBanner), "Input past end of file",
       "0005:0002", 62},
  };
  return cases;
}

const std::vector<UtilityListCase>& UtilityListCases() {
  // Entries are fields, not lines: "a,b" gives two and the quoted "c,d" gives one without its
  // quotes. An empty line before the end still counts as an empty entry, the 0x1A byte ends the
  // list without adding one, and of twelve lines the last two are dropped.
  static const std::vector<UtilityListCase> cases = {
      {"empty list", "", {}},
      {"end mark after three lines", "a\r\nb\r\nc\r\n\x1A", {"a", "b", "c"}},
      {"one more empty line", "a\r\nb\r\nc\r\n\r\n", {"a", "b", "c", ""}},
      {"twelve lines",
       "u1\r\nu2\r\nu3\r\nu4\r\nu5\r\nu6\r\nu7\r\nu8\r\nu9\r\nu10\r\nu11\r\nu12\r\n",
       {"u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9", "u10"}},
      {"a comma outside quotes and one inside", "a,b\r\n\"c,d\"\r\n", {"a", "b", "c,d"}},
  };
  return cases;
}

// Every reply ends in a bare CR, as the Enter key sends it. The edits p=3 and p=4 saved with "s"
// become c, p, 3, p, 4, s, q, each with its CR.
std::string ColorSaveCase::Typed() const {
  std::string typed = "c\r";
  for (const auto& [letter, number] : edits) typed += letter + "\r" + number + "\r";
  return typed + saveLetter + "\rq\r";
}

// Each edit draws the whole screen again, so it adds a full ColorEdit; the save letter is answered
// on one more screen without a number request. The prompts hold the <clock> mark, so real output
// has to go through WithClockMasked before it is compared.
std::string ColorSaveCase::Shown() const {
  std::string shown = std::string(kBanner) + Prompted("c");
  for (const auto& [letter, number] : edits) shown += ColorEdit(letter, number);
  return shown + ColorScreenText(saveLetter) + Prompted("q");
}

const std::vector<ColorSaveCase>& ColorSaveCases() {
  // The file holds prompt, input, text, border and background in that order, whatever the order of
  // the edits: T=7.5, A=0, b=2, P=1, i=3 is saved as 1, 3, 7.5, 2, 0. Colours without an edit keep
  // their old value, and letters count in either case.
  static const std::vector<ColorSaveCase> cases = {
      {"every colour, from a file of one line",
       "1,2,3,4,5\r\n",
       {{"p", "14"}, {"I", "15"}, {"t", "7"}, {"B", "1"}, {"a", "1"}},
       "s",
       " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n"},
      {"a fraction is kept as typed",
       " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n",
       {{"T", "7.5"}, {"A", "0"}, {"b", "2"}, {"P", "1"}, {"i", "3"}},
       "S",
       " 1 \r\n 3 \r\n 7.5 \r\n 2 \r\n 0 \r\n"},
      {"the last of two edits of one colour counts",
       " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n",
       {{"p", "3"}, {"p", "4"}},
       "s",
       " 4 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n"},
      {"the border and background up to 15",
       " 14 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n",
       {{"b", "15"}, {"a", "15"}},
       "s",
       " 14 \r\n 15 \r\n 7 \r\n 15 \r\n 15 \r\n"},
  };
  return cases;
}

const std::vector<ColorRefusalCase>& ColorRefusalCases() {
  const std::string swatches = "Prompt Color:" + kSwatch + "\r\nInput Color:" + kSwatch;
  // Refusals at the save show the complete screen with its letter and share one location. Refusals
  // while drawing end right after the label of the bad colour, since the label is written before
  // the colour is set: border -1 still shows three swatches, then "Border Color:" alone.
  static const std::vector<ColorRefusalCase> cases = {
      {"border 16", "c\rb\r16\rs\r", ColorEdit("b", "16") + ColorScreenText("s"),
       "Illegal function call", "0010:0001", 5},
      {"background 31", "c\ra\r31\rs\r", ColorEdit("a", "31") + ColorScreenText("s"),
       "Illegal function call", "0010:0001", 5},
      // Shown as 31, but written as 31.5, which every later start would take as 32.
      {"prompt 31.499998", "c\rp\r31.499998\rs\r",
       ColorEdit("p", "31.499998") + ColorScreenText("s"), "Illegal function call", "0010:0001", 5},
      {"border -1", "c\rb\r-1\rs\r",
       ColorEdit("b", "-1") + swatches + "\r\nText Color:" + kSwatch + "\r\nBorder Color:",
       "Illegal function call", "000A:0010", 5},
      {"prompt 32", "c\rp\r32\r", ColorEdit("p", "32") + "Prompt Color:", "Illegal function call",
       "000A:0004", 5},
      {"input 32", "c\ri\r32\r",
       ColorEdit("i", "32") + "Prompt Color:" + kSwatch + "\r\nInput Color:",
       "Illegal function call", "000A:0008", 5},
      {"text 40000", "c\rt\r40000\r",
       ColorEdit("t", "40000") + swatches + "\r\nText Color:", "Overflow", "000A:000C", 6},
  };
  return cases;
}

}  // namespace kelvane::testing
