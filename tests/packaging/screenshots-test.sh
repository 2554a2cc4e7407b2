#!/usr/bin/env bash
# The README's pictures must be what the program shows now: they are taken
# again with this build and compared with the committed ones byte for byte.
set -euo pipefail
build=$1
source_dir=$2
dpkg -L libfaketime 2>/dev/null | grep -q '/libfaketime\.so\.1$' ||
  { echo "not run: libfaketime is not installed"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The stopped clock is preloaded into a program built with AddressSanitizer.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
"$source_dir/tools/make-screenshots.sh" "$build" "$scratch" >/dev/null
committed=$source_dir/doc/screenshots
status=0
for name in $( (cd "$scratch" && ls -- *.svg; cd "$committed" && ls -- *.svg) | sort -u); do
  if ! cmp -s "$scratch/$name" "$committed/$name"; then
    echo "doc/screenshots/$name is not what the program shows now; run make screenshots"
    diff "$committed/$name" "$scratch/$name" || true
    status=1
  fi
done
exit $status
