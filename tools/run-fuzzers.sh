#!/usr/bin/env bash
# Runs every fuzz target of a build folder for a number of seconds each, with a
# corpus kept in build/fuzz-corpus so that later runs start where earlier ones ended.
set -euo pipefail
build=$1
seconds=$2
status=0
for target in "$build"/fuzz/*Fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=build/fuzz-corpus/$name
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" || status=1
done
exit $status
