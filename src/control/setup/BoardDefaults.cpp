/*
 * Holds the starting values of a new board and the text of a go script that has no BBS to start
 * until it is edited. Both are fixed data, made without reading the disk.
 */
#include "control/setup/BoardDefaults.h"

namespace kelvane {

// Position alone ties a value to its field: BoardDraft::Value indexes this list by field number.
// The utilities take 0 to 9, the settings 10 to 16, the colours 17 to 21 and the title 22, so a
// value added or dropped shifts those after it.
const std::vector<std::string>& DefaultFieldValues() {
  static const std::vector<std::string> values{
      // The utilities.
      "df -h .",
      "free -h",
      "uptime",
      "who",
      "ls -l",
      "date",
      "cal 2>/dev/null || date \"+%A %d %B %Y\"",
      "ps -o pid,etime,args",
      "tail -n 15 callers.log 2>/dev/null || echo No calls logged yet",
      "uname -a",
      // The settings.
      "YES",
      "COM1",
      "38400",
      "NIGHTOWL",
      "ANSI",
      "echo Board session ended",
      "${VISUAL:-${EDITOR:-$(command -v nano || echo vi)}} UTILS.CNF",
      // The colours: prompt, input, text, border, background.
      "14",
      "15",
      "7",
      "1",
      "1",
      // The title.
      "Night Owl BBS",
  };
  return values;
}

std::string DefaultGoScript() {
  // The raw string opens right before #! because a script's interpreter line must be its very
  // first bytes.
  return R"script(#!/bin/sh
# go: Kelvane's B runs "go ARGUMENT" (the fourth line of kelvane.cnf) to start
# the BBS, then the after-BBS command, then "go kelvane" once the BBS has ended.
# Put the command that starts your BBS below, and keep this file on the PATH
# that Kelvane's commands get.
case "$1" in
  kelvane) exit 0 ;;
  "") echo "go: no board name given (set the fourth line of kelvane.cnf)" >&2; exit 1 ;;
esac
echo "go: no BBS is set up here to start for '$1'; edit $0 to start it" >&2
exit 1
)script";
}

}  // namespace kelvane
