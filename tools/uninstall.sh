#!/usr/bin/env bash
# `make uninstall`: removes what the last `make install` of this build put in
# place, as its manifest lists it, then the folders of Kelvane's own that are
# left empty (its documentation and sample board). Shared folders such as bin/
# stay, whatever they hold. DESTDIR is the staging root of that install, as the
# manifest lists the files without it. A file of the manifest that is not there
# is named, and the uninstall fails: most often DESTDIR is not the install's.
#   [DESTDIR=ROOT] tools/uninstall.sh build/release/install_manifest.txt
set -euo pipefail
manifest=$1
[ -f "$manifest" ] ||
  { echo "uninstall: no $manifest, so nothing was installed from this build" >&2; exit 1; }
missing=0
while IFS= read -r listed || [ -n "$listed" ]; do
  [ -n "$listed" ] || continue
  file=${DESTDIR:-}$listed
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
  else
    echo "uninstall: not found, so not removed: $file" >&2
    missing=$((missing + 1))
  fi
  folder=$(dirname "$file")
  while [[ $folder == */kelvane || $folder == */kelvane/* ]] && rmdir -- "$folder" 2>/dev/null; do
    folder=$(dirname "$folder")
  done
done <"$manifest"
if [ $missing -gt 0 ]; then
  echo "uninstall: $missing files of the last install ($manifest) were not found under" >&2
  echo "DESTDIR='${DESTDIR:-}'; give the DESTDIR that the install was given, or none if it had none" >&2
  exit 1
fi
