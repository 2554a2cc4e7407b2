#!/usr/bin/env bash
# Makes the README's pictures (doc/screenshots/*.svg) from the real program on
# the libvterm terminal emulator: tools/make-screenshots.sh BUILD_DIR OUTPUT_DIR,
# run by `make screenshots`. The program runs on a scratch copy of the sample
# board with its clock stopped at a fixed moment (libfaketime), so the pictures
# change only when what the program shows changes.
set -euo pipefail
build=$1
output=$2
faketime_library=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n 1 || true)
[ -n "$faketime_library" ] || { echo "libfaketime is not installed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cp -r "$source_dir/examples/board" "$scratch/board"
mkdir -p "$output"
"$build/tests/screenshots/kelvane_screenshots" "$output" "$scratch/board" \
  "$(cd "$build" && pwd)/src/kelvane" \
  "LD_PRELOAD=$faketime_library" "FAKETIME=1994-03-07 21:05:07" "FAKETIME_DONT_FAKE_MONOTONIC=1" \
  "TZ=UTC"
ls -l "$output"/*.svg
