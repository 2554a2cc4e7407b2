#!/usr/bin/env bash
# `make install`'s check of where it is asked to install, before it builds:
# prefix (GNU's name) and PREFIX, each as given or empty, must agree where both
# are given, and the prefix must be an absolute path; GNU folder variables
# other than the prefix (bindir, mandir and the like), which the install does
# not take, are refused by name rather than ignored.
#   tools/check-install-folders.sh PREFIX_GIVEN_LOWER PREFIX_GIVEN_UPPER [FOLDER_VARIABLE...]
set -euo pipefail
lower=$1
upper=$2
shift 2
if [ -n "$lower" ] && [ -n "$upper" ] && [ "$lower" != "$upper" ]; then
  echo "make install: prefix=$lower and PREFIX=$upper differ; give one of them" >&2
  exit 2
fi
prefix=${lower:-${upper:-/usr/local}}
case $prefix in
  /*) ;;
  *) echo "make install: the prefix '$prefix' is not an absolute path" >&2; exit 2 ;;
esac
if [ $# -gt 0 ]; then
  echo "make install: $* not taken; the folders follow from the prefix" >&2
  echo "(bin/, share/man/, share/doc/kelvane/, lib/systemd/system/ under it): give prefix= alone" >&2
  exit 2
fi
