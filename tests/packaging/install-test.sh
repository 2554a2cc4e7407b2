#!/usr/bin/env bash
# `cmake --install` (what `make install` runs) into a staging root: every file
# lands under DESTDIR and the prefix, and the unit names the program there;
# then `make uninstall`'s script takes every file away again, with the folders
# of Kelvane's own.
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=/opt/kelvane-test

DESTDIR="$scratch/root" cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"
root=$scratch/root$prefix

status=0
for file in bin/kelvane share/man/man1/kelvane.1.gz share/man/man5/kelvane.5.gz \
            share/doc/kelvane/copyright share/doc/kelvane/changelog.gz \
            share/kelvane/examples/board/extfiles.cnf share/kelvane/examples/board/kelvane.cnf \
            share/kelvane/examples/board/COLORS.CHG share/kelvane/examples/board/UTILS.CNF \
            share/kelvane/examples/board/go lib/systemd/system/kelvane@.service \
            lib/systemd/system/kelvane-console-back@.service libexec/kelvane/kelvane-console-back \
            lib/sysusers.d/kelvane.conf etc/logrotate.d/kelvane; do
  [ -f "$root/$file" ] || { echo "missing: $prefix/$file"; status=1; }
done
for program in bin/kelvane share/kelvane/examples/board/go libexec/kelvane/kelvane-console-back; do
  [ -x "$root/$program" ] || { echo "not executable: $prefix/$program"; status=1; }
done
outside=$(find "$scratch/root" -type f ! -path "$root/*")
[ -z "$outside" ] || { echo "installed outside the prefix:"; echo "$outside"; status=1; }
grep -qx "ExecStart=$prefix/bin/kelvane" "$root/lib/systemd/system/kelvane@.service" ||
  { echo "the unit does not start $prefix/bin/kelvane"; status=1; }
back=$prefix/libexec/kelvane/kelvane-console-back
grep -qx "ExecStopPost=+$back --after-stop %I" "$root/lib/systemd/system/kelvane@.service" ||
  { echo "the unit does not run $back after a stop"; status=1; }
grep -qx "ExecStart=$back %I" "$root/lib/systemd/system/kelvane-console-back@.service" ||
  { echo "kelvane-console-back@.service does not start $back"; status=1; }
gzip -t "$root/share/man/man1/kelvane.1.gz" "$root/share/man/man5/kelvane.5.gz" || status=1
# The pages name the sample board where this install put it.
for page in man1/kelvane.1 man5/kelvane.5; do
  cmp <(gzip -dc "$root/share/man/$page.gz") \
      <(sed "s|/usr/share/kelvane/|$prefix/share/kelvane/|g" "$source/doc/${page#man?/}") ||
    { echo "$page is not its source with the installed folders"; status=1; }
done
grep -q "$prefix/share/kelvane/examples/board/" <(gzip -dc "$root/share/man/man1/kelvane.1.gz") ||
  { echo "kelvane(1) does not name $prefix/share/kelvane/examples/board/"; status=1; }
for name in kelvane.cnf extfiles.cnf COLORS.CHG UTILS.CNF; do
  [ "$(readlink "$root/share/man/man5/$name.5.gz")" = kelvane.5.gz ] ||
    { echo "man5/$name.5.gz is no link to kelvane.5.gz"; status=1; }
done
cmp <(gzip -dc "$root/share/doc/kelvane/changelog.gz") "$source/NEWS" || status=1

# A second folder of the user's own beside Kelvane's, which must stay.
mkdir -p "$root/share/doc/other"
DESTDIR="$scratch/root" bash "$source/tools/uninstall.sh" "$build/install_manifest.txt" >"$scratch/uninstall.log" ||
  { cat "$scratch/uninstall.log"; status=1; }
left=$(find "$scratch/root" ! -type d)
[ -z "$left" ] || { echo "left after uninstall:"; echo "$left"; status=1; }
for folder in share/doc/kelvane share/kelvane libexec/kelvane; do
  [ ! -e "$root/$folder" ] || { echo "uninstall left $prefix/$folder"; status=1; }
done
[ -d "$root/share/doc/other" ] || { echo "uninstall removed a folder not its own"; status=1; }
exit $status
