#!/usr/bin/env bash
# `make package` again, in another folder and at another time, without
# SOURCE_DATE_EPOCH: the package is the same bytes as the first build's.
set -euo pipefail
source=$1
first=$2
werror=$3
packages=("$first"/*.deb)
[ -f "${packages[0]}" ] || { echo "not run: the package was not built"; exit 77; }
again=$first-again
unset SOURCE_DATE_EPOCH
KELVANE_PACKAGE_MAINTAINER="Kelvane package test <package-test@kelvane.example.org>" \
  bash "$source/tools/make-package.sh" "$again" 4 "$werror" >"$again.log" 2>&1 ||
  { cat "$again.log"; exit 1; }
second=("$again"/*.deb)
cmp "${packages[0]}" "${second[0]}" ||
  { echo "two builds of one commit differ: ${packages[0]} and ${second[0]}"; exit 1; }
