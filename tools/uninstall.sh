#!/usr/bin/env bash
# `make uninstall`: removes what the last `make install` of this build put in
# place, as its manifest lists it, then the folders of Kelvane's own that are
# left empty (its documentation and sample board). Shared folders such as bin/
# stay, whatever they hold. DESTDIR is the staging root of that install, as the
# manifest lists the files without it.
#   [DESTDIR=ROOT] tools/uninstall.sh build/release/install_manifest.txt
set -euo pipefail
manifest=$1
[ -f "$manifest" ] ||
  { echo "uninstall: no $manifest, so nothing was installed from this build" >&2; exit 1; }
while IFS= read -r listed || [ -n "$listed" ]; do
  [ -n "$listed" ] || continue
  file=${DESTDIR:-}$listed
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
  fi
  folder=$(dirname "$file")
  while [[ $folder == */kelvane || $folder == */kelvane/* ]] && rmdir -- "$folder" 2>/dev/null; do
    folder=$(dirname "$folder")
  done
done <"$manifest"
