#!/usr/bin/env bash
# Saves the colours again and again and sends a termination signal at a random
# moment of the save, then counts what each run left: the old colours whole,
# the new colours whole, or anything else (a fault). Usage:
#   tools/save-under-signals.sh KELVANE RUNS SIGNAL...
# The reply that saves goes in through a pipe once the colour editor is
# showing, and the signal follows it after a random delay up to a little more
# than a whole save takes here, or up to a tenth of that for every other run (the clock is read by processes of their own,
# so the measured time is a little long).
set -euo pipefail
kelvane=$(realpath "$1")
runs=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
board=$work/board
mkdir "$board"
cp examples/board/* "$board"/
old=$(od -An -c "$board/COLORS.CHG")
new=$(printf ' 12 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n' | od -An -c)
mkfifo "$work/input" "$work/idle"
# Nothing is ever written here: a read from it with a timeout is a sleep that
# needs no process of its own, so the signal follows its delay closely.
exec 4<> "$work/idle"

now_us() { echo $(($(date +%s%N) / 1000)); }

# Starts a run up to the colour editor with the prompt colour set to 12; the
# save itself is left to the caller. Sets pid.
start_run() {
  cp examples/board/COLORS.CHG "$board"/
  (cd "$board" && exec "$kelvane" < "$work/input" > "$work/output") &
  pid=$!
  exec 3> "$work/input"
  printf 'c\rp\r12\r' >&3
  until [ "$(grep -o 'Enter letter to change:' "$work/output" | wc -l)" -ge 2 ]; do sleep 0.001; done
}

# How long a save takes here, from the reply to the end of the program (the
# mean of five).
window=0
for _ in 1 2 3 4 5; do
  start_run
  begin=$(now_us)
  printf 's\rq\r' >&3
  exec 3>&-
  wait "$pid"
  window=$((window + $(now_us) - begin))
done
window=$((window / 5))

status=0
for signal in "$@"; do
  kept_old=0 kept_new=0 broken=0 ended_by_signal=0
  for ((run = 0; run < runs; run++)); do
    start_run
    # Half of the signals fall in the first tenth of the window, where the
    # save opens and writes its new file before syncing it.
    span=$((run % 2 ? window : window / 10))
    delay=$(((RANDOM * 32768 + RANDOM) % (span + 1)))
    printf 's\rq\r' >&3
    read -r -t "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))" -u 4 || true
    kill -s "$signal" "$pid" 2> /dev/null || true
    exec 3>&-
    code=0
    wait "$pid" || code=$?
    [ "$code" -gt 128 ] && ended_by_signal=$((ended_by_signal + 1))
    colors=$(od -An -c "$board/COLORS.CHG")
    strays=$(find "$board" -name '.COLORS.CHG.*' | wc -l)
    if [ "$strays" -ne 0 ]; then
      broken=$((broken + 1))
    elif [ "$colors" = "$old" ]; then
      kept_old=$((kept_old + 1))
    elif [ "$colors" = "$new" ]; then
      kept_new=$((kept_new + 1))
    else
      broken=$((broken + 1))
    fi
  done
  echo "SIG$signal: $runs runs, signal within ${window} us of the save reply," \
    "$ended_by_signal ended by it; old colours whole $kept_old, new colours whole $kept_new," \
    "anything else $broken"
  [ "$broken" -eq 0 ] || status=1
done
exit $status
