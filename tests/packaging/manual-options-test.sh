#!/usr/bin/env bash
# kelvane(1) must describe every option that the usage text names, so the page
# cannot fall behind the program.
set -euo pipefail
export MAN_DISABLE_SECCOMP=1
kelvane=$1
page=$2
command -v man >/dev/null || { echo "not run: man is not installed"; exit 77; }
usage=$("$kelvane" --help)
shown=$(MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | sed 's/\x08.//g' | sed -n '/^OPTIONS/,/^[A-Z]/p')
status=0
for option in $(grep -oE -- '(^|[ ,])--?[A-Za-z][A-Za-z-]*' <<<"$usage" | tr -d ' ,' | sort -u); do
  if ! grep -qE -- "(^|[ ,])$option([ ,=]|$)" <<<"$shown"; then
    echo "kelvane(1) does not describe $option under OPTIONS"
    status=1
  fi
done
exit $status
