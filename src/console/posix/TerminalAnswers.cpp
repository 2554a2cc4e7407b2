#include "console/posix/TerminalAnswers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "console/posix/KittyKeyboardProtocol.h"

namespace kelvane {
namespace {

constexpr std::string_view kCursorQuery = "\x1b[6n\x1b[c";
// A 24-bit colour that no 16- or 256-colour palette holds.
constexpr std::array<int, 3> kProbeColor = {1, 2, 3};
constexpr std::string_view kProbeColorSet = "\x1b[38;2;1;2;3m";
constexpr std::string_view kAskAttributes = "\x1bP$qm\x1b\\";
constexpr std::string_view kAttributeReset = "\x1b[0m";
constexpr std::string_view kAskCursorStyle = "\x1bP$q q\x1b\\";
constexpr std::string_view kStringTerminator = "\x1b\\";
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

// ESC [ ? parameters final: DA1 (digits and semicolons, c), the key
// protocol's flags (digits, u) or a mode report (mode ; state $ y).
std::optional<Answer> PrivateAnswerAt(std::string_view bytes, std::size_t start) {
  std::size_t i = start + 3;
  bool onlyDigits = true;
  int numbers[2] = {0, 0};
  int count = 1;
  while (i < bytes.size() && (IsDigit(bytes[i]) || bytes[i] == ';')) {
    onlyDigits = onlyDigits && bytes[i] != ';';
    if (bytes[i] == ';') {
      ++count;
    } else if (count <= 2) {
      numbers[count - 1] = std::min(numbers[count - 1] * 10 + (bytes[i] - '0'), 100000);
    }
    ++i;
  }
  if (i >= bytes.size()) return std::nullopt;
  if (bytes[i] == 'c') return Answer{AnswerKind::kDeviceAttributes, start, i + 1, {}, {}};
  if (bytes[i] == 'u' && onlyDigits && i > start + 3) {
    return Answer{AnswerKind::kKeyFlags, start, i + 1, {}, {}};
  }
  if (bytes[i] == '$' && count == 2 && i + 1 < bytes.size() && bytes[i + 1] == 'y') {
    return Answer{AnswerKind::kModeReport, start, i + 2, {}, {}, numbers[0], numbers[1]};
  }
  return std::nullopt;
}

// ESC [ row ; column R, each of one to four digits.
std::optional<Answer> PositionAnswerAt(std::string_view bytes, std::size_t start) {
  std::size_t i = start + 2;
  int numbers[2] = {0, 0};
  for (int n = 0; n < 2; ++n) {
    const std::size_t digitsStart = i;
    while (i < bytes.size() && IsDigit(bytes[i]) && i - digitsStart < 4) {
      numbers[n] = numbers[n] * 10 + (bytes[i] - '0');
      ++i;
    }
    if (i == digitsStart || i >= bytes.size() || bytes[i] != (n == 0 ? ';' : 'R')) {
      return std::nullopt;
    }
    ++i;
  }
  return Answer{
      AnswerKind::kPosition, start, i, {std::max(numbers[0], 1), std::max(numbers[1], 1)}, {}};
}

// ESC P 0-or-1 $ r text ESC \ (terminals differ in which digit says valid).
std::optional<Answer> StatusStringAt(std::string_view bytes, std::size_t start) {
  const std::size_t textStart = start + 5;
  if (bytes.size() < textStart || (bytes[start + 2] != '0' && bytes[start + 2] != '1') ||
      bytes.substr(start + 3, 2) != "$r") {
    return std::nullopt;
  }
  const std::size_t terminator = bytes.find(kStringTerminator, textStart);
  if (terminator == std::string_view::npos) return std::nullopt;
  return Answer{AnswerKind::kStatusString,
                start,
                terminator + kStringTerminator.size(),
                {},
                bytes.substr(textStart, terminator - textStart)};
}

std::optional<Answer> AnswerAt(std::string_view bytes, std::size_t start) {
  if (start + 2 >= bytes.size()) return std::nullopt;
  if (bytes[start + 1] == 'P') return StatusStringAt(bytes, start);
  if (bytes[start + 1] != '[') return std::nullopt;
  if (bytes[start + 2] == '?') return PrivateAnswerAt(bytes, start);
  return PositionAnswerAt(bytes, start);
}

// Every answer in the bytes, in order; what lies between them is keys.
std::vector<Answer> FindAnswers(std::string_view bytes) {
  std::vector<Answer> found;
  std::size_t at = bytes.find('\x1b');
  while (at != std::string_view::npos) {
    const std::optional<Answer> answer = AnswerAt(bytes, at);
    if (answer) found.push_back(*answer);
    at = bytes.find('\x1b', answer ? answer->end : at + 1);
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

TerminalAnswers ScanAnswers(std::string_view bytes, const TerminalQuestions& asked) {
  const std::vector<Answer> found = FindAnswers(bytes);
  TerminalAnswers answers;
  std::vector<const Answer*> taken;
  const Answer* lastPosition = nullptr;
  for (const Answer& answer : found) {
    switch (answer.kind) {
      case AnswerKind::kDeviceAttributes:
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
        if (asked.trueColor && answer.text.ends_with('m')) {
          answers.trueColor = SetsProbeColor(answer.text.substr(0, answer.text.size() - 1));
        } else if (asked.cursorStyle && answer.text.ends_with(" q")) {
          answers.cursorStyle = CursorStyleOf(answer.text);
        }
        break;
      case AnswerKind::kModeReport:
        if (!asked.alternateScreen || answer.mode != kAlternateScreenMode) break;
        taken.push_back(&answer);
        // 1 set, 2 reset, 3 and 4 the same for good; 0 the mode is not known.
        if (answer.modeState >= 1 && answer.modeState <= 4) {
          answers.alternateScreen = answer.modeState % 2 == 1;
        }
        break;
    }
    if (answers.complete) break;
  }
  if (lastPosition != nullptr) {
    answers.position = lastPosition->position;
    taken.push_back(lastPosition);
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
