#!/usr/bin/env bash
# Runs every benchmark program of a build folder; each prints its own figures.
set -euo pipefail
build=$1
status=0
for bench in "$build"/bench/*Bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" || status=1
done
exit $status
