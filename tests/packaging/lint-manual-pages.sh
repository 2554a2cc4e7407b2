#!/usr/bin/env bash
# Both manual pages must pass mandoc's lint and format with man (groff) without
# a single warning.
set -euo pipefail
# man-db formats in a seccomp sandbox, which some containers refuse.
export MAN_DISABLE_SECCOMP=1
doc=$1
for tool in mandoc man; do
  command -v "$tool" >/dev/null || { echo "not run: $tool is not installed"; exit 77; }
done
status=0
for page in "$doc"/kelvane.1 "$doc"/kelvane.5; do
  if ! mandoc -T lint -W warning "$page"; then
    echo "mandoc finds fault with $page"
    status=1
  fi
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    printf 'man warns about %s:\n%s\n' "$page" "$warnings"
    status=1
  fi
done
exit $status
