#include "control/setup/SetupScript.h"

#include <algorithm>

#include "console/text/Utf8.h"
#include "control/setup/BoardDraft.h"

namespace kelvane {
namespace {

// A value as the command line gave it, in code page 437: UTF-8 characters
// become the bytes with their glyphs; bytes that are no UTF-8 are taken as
// they stand, already in code page 437.
std::optional<std::string> InCodePage437(const std::string& value, GlyphSet glyphs,
                                         std::string& refusal) {
  if (glyphs != GlyphSet::kUtf8) return value;
  std::string bytes;
  for (std::size_t at = 0; at < value.size();) {
    const Utf8Character character = DecodeUtf8(std::string_view(value).substr(at));
    if (character.status != Utf8Character::Status::kComplete) {
      bytes += value[at++];
      continue;
    }
    const std::optional<std::uint8_t> byte = UnicodeToCp437(character.codePoint);
    if (!byte) {
      refusal = "its character " + value.substr(at, character.length) +
                " has no glyph in code page 437, the board files' character set";
      return std::nullopt;
    }
    bytes += static_cast<char>(*byte);
    at += character.length;
  }
  return bytes;
}

}  // namespace

std::optional<std::string> UnknownSetupKey(const SetupRequest& request) {
  for (const auto& [key, value] : request.sets) {
    if (!FindBoardField(key)) {
      return "unknown key '" + key + "' for --set; the keys are " + BoardFieldKeys();
    }
  }
  return std::nullopt;
}

SetupOutcome RunSetupScript(FileChannels& files, const BoardCheckHost& host,
                            const SetupRequest& request, GlyphSet glyphs) {
  SetupOutcome outcome;
  const auto refuse = [&](std::string sentence) {
    outcome.status = 1;
    outcome.refusal = std::move(sentence) + "; nothing was written";
    return outcome;
  };
  if (auto unknown = UnknownSetupKey(request)) return refuse(std::move(*unknown));

  BoardDraft draft = BoardDraft::Read(files, host);
  // Every value is taken to its file form before anything is written.
  std::vector<std::pair<std::size_t, std::string>> values;
  for (const auto& [key, given] : request.sets) {
    const std::size_t field = *FindBoardField(key);
    std::string why;
    const std::optional<std::string> value = InCodePage437(given, glyphs, why);
    if (!value) return refuse(key + ": " + why);
    if (auto refusal = draft.RefusalOf(field, *value)) return refuse(key + ": " + *refusal);
    // A key given again takes the place of its value before, as the last of
    // repeated options counts.
    std::erase_if(values, [field = field](const auto& set) { return set.first == field; });
    values.emplace_back(field, *value);
  }
  // A value a run would stop at is refused before any repair is made too.
  for (const auto& [field, value] : values) draft.Set(field, value);
  if (auto stop = draft.StopOfChanges()) return refuse(std::move(*stop));

  // A repair made reads the draft again, and with it the list of repairs:
  // each kind of repair of each file is made once.
  std::vector<std::pair<BoardRepair::Kind, BoardFile>> made;
  for (bool more = true; more;) {
    more = false;
    for (std::size_t index = 0; index < draft.Repairs().size(); ++index) {
      const BoardRepair repair = draft.Repairs()[index];
      if (std::find(made.begin(), made.end(), std::pair{repair.kind, repair.file}) != made.end()) {
        continue;
      }
      made.emplace_back(repair.kind, repair.file);
      if (!request.repair) {
        outcome.report += "can be repaired with --repair: " + repair.problem + "\n  " +
                          repair.action + "\n";
        continue;
      }
      if (std::string why = draft.MakeRepair(files, index); !why.empty()) {
        outcome.status = 1;
        outcome.refusal = "the repair was not made: " + why + "; no value was set";
        return outcome;
      }
      outcome.report += "repaired: " + repair.problem + "\n  " + repair.action + "\n";
      more = true;
      break;
    }
  }

  for (const auto& [field, value] : values) {
    if (auto refusal = draft.Set(field, value)) {
      return refuse(BoardFields()[field].key + ": " + *refusal);
    }
  }
  for (const auto& [field, value] : values) {
    outcome.report += BoardFields()[field].key + "=" + InQuotes(host.shown(value)) + "\n";
    for (const ValueProblem& problem : draft.Problems(field)) {
      outcome.report += "  " + ProblemSentence(problem) + "\n";
    }
  }
  const bool newBoard = draft.IsNewBoard();
  if (request.sets.empty() && !request.repair) {
    outcome.report += newBoard ? "The board holds none of the four files; --set or --repair makes "
                                 "them.\n"
                               : "Nothing was written: --set sets values, --repair repairs.\n";
    return outcome;
  }
  if (!draft.AnyChanged() && !newBoard) {
    outcome.report += "Nothing to write: the board holds these values already.\n";
    return outcome;
  }
  const SaveResult saved = draft.Save(files);
  if (!saved.refusal.empty()) {
    if (saved.written.empty()) return refuse(saved.refusal);
    outcome.status = 1;
    outcome.refusal = saved.refusal;
    return outcome;
  }
  for (const std::string& name : saved.written) outcome.report += "wrote " + name + "\n";
  return outcome;
}

}  // namespace kelvane
