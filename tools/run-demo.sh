#!/usr/bin/env bash
# Starts Kelvane on a fresh copy of the sample board in .demo/ (ignored by git),
# with the board's folder first on PATH so that its `go` stands in for the BBS.
# Nothing in the repository changes, whatever the demo's user does. However
# the program ends, the demo says how and ends with success: an error stop
# is the program's answer to the board, not a failed build.
#   tools/run-demo.sh PROGRAM [BOARD_COPY]
set -euo pipefail
binary=$(realpath "$1")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$(realpath -m "${2:-$repo/.demo}")

rm -rf "$scratch"
mkdir -p "$scratch"
cp -R "$repo/examples/board/." "$scratch/"
cd "$scratch"
status=0
PATH=$scratch:$PATH "$binary" || status=$?

case $status in
  0) how="after Q (or Ctrl+C at a reply)" ;;
  1) how="at the first line of kelvane.cnf, which is neither YES nor NO" ;;
  2) how="before it started (the reason is above)" ;;
  255) how="after a crash" ;;
  *) if [ "$status" -gt 128 ]; then
       how="by the signal SIG$(kill -l $((status - 128)) 2>/dev/null || echo $((status - 128)))"
     else
       how="after an error stop, error $status (the report is above)"
     fi ;;
esac
echo "make demo: Kelvane ended $how, with status $status; the board it ran on is in $scratch."
