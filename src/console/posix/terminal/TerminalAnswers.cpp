#include "console/posix/terminal/TerminalAnswers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "console/keys/InputTokens.h"
#include "console/posix/terminal/KittyKeyboardProtocol.h"

namespace kelvane {
namespace {

constexpr std::string_view kCursorQuery = "\x1b[6n\x1b[c";
// A 24-bit colour that no 16- or 256-colour palette holds.
constexpr std::array<int, 3> kProbeColor = {1, 2, 3};
constexpr std::string_view kProbeColorSet = "\x1b[38;2;1;2;3m";
constexpr std::string_view kAskAttributes = "\x1bP$qm\x1b\\";
constexpr std::string_view kAttributeReset = "\x1b[0m";
constexpr std::string_view kAskCursorStyle = "\x1bP$q q\x1b\\";
constexpr int kAlternateScreenMode = 1047;
constexpr std::string_view kAskAlternateScreen = "\x1b[?1047$p";

enum class AnswerKind { kPosition, kDeviceAttributes, kKeyFlags, kStatusString, kModeReport };

struct Answer {
  AnswerKind kind;
  std::size_t begin;
  std::size_t end;
  ScreenPosition position;
  // The text of a status string (DECRPSS), without its framing.
  std::string_view text;
  // A mode report (DECRPM): the mode and its state, 0 (not known) to 4.
  int mode = 0;
  int modeState = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TextOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool IsDigitsAndSemicolons(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == ';'; });
}

// The numbers of a parameter text of digits and semicolons, each at most
// `largest` (an empty field is 0).
std::vector<int> NumbersOf(std::string_view text, int largest) {
  std::vector<int> numbers(1, 0);
  for (const char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), largest);
    }
  }
  return numbers;
}

// CSI ? ... c (DA1), CSI ? flags u (the key protocol's flags) or
// CSI ? mode ; state $ y (a mode report).
std::optional<Answer> PrivateAnswerOf(const InputToken& token, std::string_view parameters,
                                      std::size_t begin, std::size_t end) {
  const std::string_view intermediates = TextOf(token.intermediates);
  if (intermediates.empty() && token.final == 'c') {
    return Answer{AnswerKind::kDeviceAttributes, begin, end, {}, {}};
  }
  if (intermediates.empty() && token.final == 'u' && !parameters.empty() &&
      parameters.find(';') == std::string_view::npos) {
    return Answer{AnswerKind::kKeyFlags, begin, end, {}, {}};
  }
  if (intermediates == "$" && token.final == 'y') {
    const std::vector<int> numbers = NumbersOf(parameters, 100000);
    if (numbers.size() != 2) return std::nullopt;
    return Answer{AnswerKind::kModeReport, begin, end, {}, {}, numbers[0], numbers[1]};
  }
  return std::nullopt;
}

// CSI row ; column R, each of one to four digits.
std::optional<Answer> PositionAnswerOf(std::string_view parameters, std::size_t begin,
                                       std::size_t end) {
  const std::size_t semicolon = parameters.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  const std::string_view row = parameters.substr(0, semicolon);
  const std::string_view column = parameters.substr(semicolon + 1);
  for (const std::string_view field : {row, column}) {
    if (field.empty() || field.size() > 4 || field.find(';') != std::string_view::npos) {
      return std::nullopt;
    }
  }
  const std::vector<int> numbers = NumbersOf(parameters, 9999);
  return Answer{
      AnswerKind::kPosition, begin, end, {std::max(numbers[0], 1), std::max(numbers[1], 1)}, {}};
}

// DCS 0-or-1 $ r text ST (terminals differ in which digit says valid).
std::optional<Answer> StatusStringOf(const InputToken& token, std::size_t begin, std::size_t end) {
  const std::string_view text = TextOf(token.text);
  if (token.introducer != 'P' || text.size() < 3 || (text[0] != '0' && text[0] != '1') ||
      text.substr(1, 2) != "$r") {
    return std::nullopt;
  }
  return Answer{AnswerKind::kStatusString, begin, end, {}, text.substr(3)};
}

// The answer that a token at `begin` is, if any.
std::optional<Answer> AnswerOf(const InputToken& token, std::size_t begin) {
  const std::size_t end = begin + token.length;
  if (token.kind == InputToken::Kind::kString) return StatusStringOf(token, begin, end);
  if (token.kind != InputToken::Kind::kCsi) return std::nullopt;
  const std::string_view parameters = TextOf(token.parameters);
  if (!IsDigitsAndSemicolons(parameters)) return std::nullopt;
  if (token.privateMarker == '?') return PrivateAnswerOf(token, parameters, begin, end);
  if (token.privateMarker == 0 && token.intermediates.empty() && token.final == 'R') {
    return PositionAnswerOf(parameters, begin, end);
  }
  return std::nullopt;
}

// Every answer in the bytes, in order; what lies between them is keys.
std::vector<Answer> FindAnswers(std::string_view text) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  std::vector<Answer> found;
  std::size_t at = 0;
  bool insideSequence = false;
  while (at < bytes.size()) {
    const InputToken token = NextInputToken(bytes.subspan(at), false, insideSequence);
    // Only the last bytes can be unfinished: no answer yet.
    if (token.kind == InputToken::Kind::kIncomplete) break;
    if (const std::optional<Answer> answer = AnswerOf(token, at)) found.push_back(*answer);
    insideSequence = token.sequenceGoesOn;
    at += token.length;
  }
  return found;
}

// The numbers of an SGR parameter text, with each colon-joined group kept
// together: "0;38:2::1:2:3" is {{0}, {38, 2, -1, 1, 2, 3}}, an empty field -1.
std::vector<std::vector<int>> SgrGroups(std::string_view text) {
  std::vector<std::vector<int>> groups(1, std::vector<int>(1, -1));
  for (const char c : text) {
    if (c == ';') {
      groups.emplace_back(1, -1);
    } else if (c == ':') {
      groups.back().push_back(-1);
    } else if (IsDigit(c)) {
      int& number = groups.back().back();
      number = std::min(std::max(number, 0) * 10 + (c - '0'), 1000);
    }
  }
  return groups;
}

// Whether an SGR parameter text sets the probe colour as the foreground, in
// either form: 38;2;r;g;b, or 38:2:r:g:b with or without a colour space field.
bool SetsProbeColor(std::string_view text) {
  const std::vector<std::vector<int>> groups = SgrGroups(text);
  const std::vector<int> probe(kProbeColor.begin(), kProbeColor.end());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::vector<int>& group = groups[i];
    if (group.front() != 38) continue;
    if (group.size() >= 5 && group[1] == 2) {
      return std::vector<int>(group.end() - 3, group.end()) == probe;
    }
    if (group.size() == 1 && i + 4 < groups.size() && groups[i + 1] == std::vector<int>{2}) {
      return groups[i + 2] == std::vector<int>{probe[0]} &&
             groups[i + 3] == std::vector<int>{probe[1]} &&
             groups[i + 4] == std::vector<int>{probe[2]};
    }
  }
  return false;
}

// "Ps SP q": the DECSCUSR number of the cursor's shape.
std::optional<int> CursorStyleOf(std::string_view text) {
  if (text.size() != 3 || !text.ends_with(" q") || text[0] < '0' || text[0] > '6') {
    return std::nullopt;
  }
  return text[0] - '0';
}

}  // namespace

std::string QueryBytes(const TerminalQuestions& asked) {
  std::string bytes;
  if (asked.trueColor) {
    bytes += kProbeColorSet;
    bytes += kAskAttributes;
    bytes += kAttributeReset;
  }
  if (asked.cursorStyle) bytes += kAskCursorStyle;
  if (asked.keyProtocol) bytes += kitty::kQuery;
  if (asked.alternateScreen) bytes += kAskAlternateScreen;
  bytes += kCursorQuery;
  return bytes;
}

TerminalAnswers ScanAnswers(std::string_view bytes, const TerminalQuestions& asked, bool waitOver) {
  const std::vector<Answer> found = FindAnswers(bytes);
  TerminalAnswers answers;
  std::vector<const Answer*> taken;
  const Answer* lastPosition = nullptr;
  const Answer* attributesAlone = nullptr;
  std::vector<const Answer*> screenReports;
  for (const Answer& answer : found) {
    switch (answer.kind) {
      case AnswerKind::kDeviceAttributes:
        if (lastPosition == nullptr) {
          if (attributesAlone == nullptr) attributesAlone = &answer;
          break;
        }
        answers.complete = true;
        taken.push_back(&answer);
        break;
      case AnswerKind::kPosition:
        lastPosition = &answer;
        break;
      case AnswerKind::kKeyFlags:
        if (asked.keyProtocol && !answers.keyProtocol) {
          answers.keyProtocol = true;
          taken.push_back(&answer);
        }
        break;
      case AnswerKind::kStatusString:
        // A status string comes only when asked for; one that says the
        // request is not known has no text.
        if (!asked.trueColor && !asked.cursorStyle) break;
        taken.push_back(&answer);
        if (!answer.text.empty()) answers.statusReported = true;
        if (asked.trueColor && answer.text.ends_with('m')) {
          answers.trueColor = SetsProbeColor(answer.text.substr(0, answer.text.size() - 1));
        } else if (asked.cursorStyle && answer.text.ends_with(" q")) {
          answers.cursorStyle = CursorStyleOf(answer.text);
        }
        break;
      case AnswerKind::kModeReport:
        if (asked.alternateScreen && answer.mode == kAlternateScreenMode) {
          screenReports.push_back(&answer);
        }
        break;
    }
    if (answers.complete) break;
  }
  if (lastPosition == nullptr && attributesAlone != nullptr && waitOver) {
    answers.complete = true;
    taken.push_back(attributesAlone);
  }
  if (lastPosition != nullptr) {
    answers.position = lastPosition->position;
    taken.push_back(lastPosition);
  }
  // The terminal's report comes right before its position report; one typed
  // meanwhile stands elsewhere. Where none stands there (the terminal's
  // answers came in pieces, with keys between them), the first one came
  // before anything typed after the question could.
  if (!screenReports.empty()) {
    const Answer* report = screenReports.front();
    for (const Answer* candidate : screenReports) {
      if (lastPosition != nullptr && candidate->end == lastPosition->begin) report = candidate;
    }
    taken.push_back(report);
    // 1 set, 2 reset, 3 and 4 the same for good; 0 the mode is not known.
    if (report->modeState >= 1 && report->modeState <= 4) {
      answers.alternateScreen = report->modeState % 2 == 1;
    }
  }
  std::sort(taken.begin(), taken.end(),
            [](const Answer* a, const Answer* b) { return a->begin < b->begin; });
  std::size_t from = 0;
  for (const Answer* answer : taken) {
    answers.keys += bytes.substr(from, answer->begin - from);
    from = answer->end;
  }
  answers.keys += bytes.substr(from);
  return answers;
}

bool DropLateAnswers(std::string& bytes) {
  const std::vector<Answer> found = FindAnswers(bytes);
  const auto da1 = std::find_if(found.begin(), found.end(), [](const Answer& answer) {
    return answer.kind == AnswerKind::kDeviceAttributes;
  });
  if (da1 == found.end()) return false;
  std::size_t begin = da1->begin;
  for (auto before = std::make_reverse_iterator(da1);
       before != found.rend() && before->end == begin; ++before) {
    begin = before->begin;
  }
  bytes.erase(begin, da1->end - begin);
  return true;
}

}  // namespace kelvane
