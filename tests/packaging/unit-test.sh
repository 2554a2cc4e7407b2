#!/usr/bin/env bash
# The installed systemd unit, as systemd-analyze verify sees it for the first
# virtual console, with the program and the manual pages where the install put
# them.
set -euo pipefail
build=$1
command -v systemd-analyze >/dev/null ||
  { echo "not run: systemd-analyze is not installed (Debian package systemd)"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
root=$scratch/root/usr
mkdir "$scratch/units"
sed "s|^ExecStart=.*|ExecStart=$root/bin/kelvane|" "$root/lib/systemd/system/kelvane@.service" \
  >"$scratch/units/kelvane@.service"
grep -q '^ExecStart=/usr/bin/kelvane$' "$root/lib/systemd/system/kelvane@.service" ||
  { echo "the unit does not start /usr/bin/kelvane"; exit 1; }
cd "$scratch/units"
output=$(MANPATH="$root/share/man" systemd-analyze verify --man=yes ./kelvane@tty1.service 2>&1) ||
  { echo "$output"; exit 1; }
[ -z "$output" ] || { echo "$output"; exit 1; }
