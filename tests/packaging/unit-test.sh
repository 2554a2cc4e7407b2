#!/usr/bin/env bash
# The installed systemd units, as systemd-analyze verify sees them for the
# first virtual console and a serial line, with the programs and the manual
# pages where the install put them.
set -euo pipefail
build=$1
command -v systemd-analyze >/dev/null ||
  { echo "not run: systemd-analyze is not installed (Debian package systemd)"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
root=$scratch/root/usr
installed=$root/lib/systemd/system
grep -q '^ExecStart=/usr/bin/kelvane$' "$installed/kelvane@.service" ||
  { echo "the unit does not start /usr/bin/kelvane"; exit 1; }
mkdir "$scratch/units"
for unit in kelvane@.service kelvane-console-back@.service; do
  sed -e "s|/usr/bin/kelvane|$root/bin/kelvane|" \
      -e "s|/usr/libexec/kelvane/|$root/libexec/kelvane/|" "$installed/$unit" >"$scratch/units/$unit"
done
cd "$scratch/units"
for instance in tty1 ttyS1; do
  output=$(MANPATH="$root/share/man" systemd-analyze verify --man=yes \
             ./kelvane@$instance.service ./kelvane-console-back@$instance.service 2>&1) ||
    { echo "$output"; exit 1; }
  [ -z "$output" ] || { echo "$output"; exit 1; }
done
