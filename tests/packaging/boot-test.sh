#!/usr/bin/env bash
# README's steps for the console at boot, offline on a scratch root: the package
# installed there by dpkg with its maintainer scripts, the console given to
# Kelvane with README's own systemctl lines (run with --root, without --now),
# and the package removed again. The getty of tty1 is enabled throughout and
# no link to the removed unit stays, so the console is the getty's again.
# Between the two, README's steps for the board, and the console's commands
# under the unit's own user, folder and environment (console-commands.sh).
set -euo pipefail
trap 'echo "$0: line $LINENO: \"$BASH_COMMAND\" failed with $?"' ERR
build=$1
readme=$2
for tool in dpkg systemctl systemd-sysusers; do
  command -v "$tool" >/dev/null || { echo "not run: $tool is not installed"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "not run: dpkg installs into a scratch root only as root"; exit 77; }
units=/usr/lib/systemd/system
[ -f $units/getty@.service ] && [ -f $units/getty.target ] ||
  { echo "not run: no getty@.service here to stand for the distribution's"; exit 77; }
packages=("$build"/*.deb)
[ -f "${packages[0]}" ] || { echo "not run: the package was not built"; exit 77; }
deb=${packages[0]}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

status=0
fail() { echo "$*"; status=1; }
links_to_kelvane() { find "$root/etc/systemd" -lname '*kelvane*' 2>/dev/null; }

# A root with dpkg's database, the distribution's getty enabled on tty1 as
# Debian's own preset leaves it, and the etc files that systemd-sysusers adds to.
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc" "$root$units"
touch "$root/var/lib/dpkg/status" "$root/etc/passwd" "$root/etc/group"
cp $units/getty@.service $units/getty.target "$root$units/"
systemctl --root="$root" enable getty@tty1.service >/dev/null 2>&1
dpkg=(dpkg --root="$root" --force-script-chrootless --force-depends --log=/dev/null)
"${dpkg[@]}" -i "$deb" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; exit 1; }

grep -q '^_kelvane:x:[0-9]*:[0-9]*:Kelvane BBS console:/nonexistent:/usr/sbin/nologin$' "$root/etc/passwd" ||
  fail "the package made no system account _kelvane: $(cat "$root/etc/passwd")"
[ -z "$(links_to_kelvane)" ] || fail "the package enabled the unit: $(links_to_kelvane)"

# README's systemctl lines of "The console at boot", as a sysop types them.
steps=$(sed -n '/^## The console at boot/,/^## /p' "$readme" |
        sed -n 's/^    \(sudo \)\{0,1\}\(systemctl .*\)$/\2/p' | grep -v ' edit ')
[ -n "$steps" ] || fail "README has no systemctl line for the console at boot"
while read -r step; do
  offline=${step//--now /}
  eval "systemctl --root=\"\$root\" ${offline#systemctl }" >/dev/null 2>&1 ||
    fail "README's step '$step' failed offline"
done <<<"$steps"
[ "$(systemctl --root="$root" is-enabled kelvane@tty1.service)" = enabled ] ||
  fail "README's steps do not give tty1 to Kelvane"
[ "$(systemctl --root="$root" is-enabled getty@tty1.service)" = enabled ] ||
  fail "README's steps disable the getty of tty1, which a removal would leave without a login"

bash "$(dirname "$0")/console-commands.sh" "$root" "$readme" || status=1

"${dpkg[@]}" -r kelvane >"$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log"; exit 1; }
[ -z "$(links_to_kelvane)" ] || fail "links to the removed unit stay: $(links_to_kelvane)"
[ "$(systemctl --root="$root" is-enabled getty@tty1.service)" = enabled ] ||
  fail "after the removal tty1 has no getty"
exit $status
