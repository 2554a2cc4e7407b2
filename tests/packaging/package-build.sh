#!/usr/bin/env bash
# `make package` into BUILD, for the package tests that follow: the same script,
# with a maintainer of the test's own.
set -euo pipefail
source=$1
build=$2
werror=$3
for tool in cpack dpkg-buildflags dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "not run: $tool is not installed"; exit 77; }
done
KELVANE_PACKAGE_MAINTAINER="Kelvane package test <package-test@kelvane.example.org>" \
  bash "$source/tools/make-package.sh" "$build" 4 "$werror" >"$build.log" 2>&1 ||
  { cat "$build.log"; exit 1; }
ls "$build"/*.deb
