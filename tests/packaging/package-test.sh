#!/usr/bin/env bash
# The package that `make package` makes, unpacked into a scratch root with
# dpkg -x: the control fields, the file list, the installed program's version
# and its run on the installed sample board, and the installed manual pages
# through man -l are checked.
set -euo pipefail
# man-db formats in a seccomp sandbox, which some containers refuse.
export MAN_DISABLE_SECCOMP=1
build=$1
version=$2
for tool in dpkg-deb man setsid; do
  command -v "$tool" >/dev/null || { echo "not run: $tool is not installed"; exit 77; }
done
packages=("$build"/*.deb)
[ -f "${packages[0]}" ] || { echo "not run: the package was not built"; exit 77; }
[ ${#packages[@]} -eq 1 ] || { echo "expected one package, found: ${packages[*]}"; exit 1; }
deb=${packages[0]}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
fail() { echo "$*"; status=1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kelvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version), not $version-1"
[ "$(field Maintainer)" = "Kelvane package test <package-test@kelvane.example.org>" ] ||
  fail "Maintainer: $(field Maintainer), not the one make package was given"
[ "$(field Section)" = comm ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for library in libc6 libstdc++6 libacl1 libattr1; do
  [[ ", $depends," == *", $library"[\ ,]* ]] || fail "Depends lacks $library: $depends"
done

dpkg-deb -c "$deb" | awk '{print $6}' | sort >"$scratch/files"
for file in ./usr/bin/kelvane ./usr/share/man/man1/kelvane.1.gz ./usr/share/man/man5/kelvane.5.gz \
            ./usr/share/doc/kelvane/copyright ./usr/share/doc/kelvane/changelog.gz \
            ./usr/share/doc/kelvane/changelog.Debian.gz ./usr/share/lintian/overrides/kelvane \
            ./usr/share/kelvane/examples/board/go ./usr/lib/systemd/system/kelvane@.service \
            ./usr/lib/systemd/system/kelvane-console-back@.service ./usr/libexec/kelvane/kelvane-console-back \
            ./usr/lib/sysusers.d/kelvane.conf; do
  grep -qx -- "$file" "$scratch/files" || fail "not in the package: $file"
done

# The maintainer scripts enable and start nothing (the boot test follows what
# they do).
dpkg-deb -e "$deb" "$scratch/control"
for script in postinst prerm postrm; do
  [ -x "$scratch/control/$script" ] || { fail "no $script"; continue; }
  sh -n "$scratch/control/$script" || fail "$script is no shell script"
  grep -v '^#' "$scratch/control/$script" | grep -q 'enable\|start' &&
    fail "$script enables or starts something"
done

root=$scratch/root
dpkg -x "$deb" "$root"

installed=$("$root/usr/bin/kelvane" --version) || fail "kelvane --version ended with $?"
[ "$(head -n 1 <<<"$installed")" = "kelvane $version" ] || fail "kelvane --version: $installed"
# Bugs in a package are its maintainer's to hear first.
"$root/usr/bin/kelvane" --help | tail -n 1 |
  grep -qx "Report bugs to: Kelvane package test <package-test@kelvane.example.org>" ||
  fail "kelvane --help does not end with the maintainer as where to report bugs"

# The installed program on a copy of the installed sample board, in a session of
# its own without a terminal: it starts, shows its banner and ends on Q.
board=$scratch/board
cp -r "$root/usr/share/kelvane/examples/board" "$board"
(cd "$board" && printf 'q\r' | setsid -w "$root/usr/bin/kelvane" >"$scratch/run.out" 2>&1) ||
  fail "the installed kelvane ended with $?: $(cat "$scratch/run.out")"
head -c 12 "$scratch/run.out" | grep -qx "Kelvane $version" ||
  fail "the installed kelvane did not start: $(cat "$scratch/run.out")"

for page in man1/kelvane.1.gz man5/kelvane.5.gz; do
  shown=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/$page" 2>"$scratch/man.err")
  [ -s "$scratch/man.err" ] && fail "man warns about $page: $(cat "$scratch/man.err")"
  section=${page:3:1}
  [[ $shown == *"KELVANE($section)"* ]] || fail "man -l does not show $page"
done
# kelvane(5) under the names of the files it describes, with and without its
# section, as man finds them.
for name in kelvane.cnf extfiles.cnf COLORS.CHG UTILS.CNF; do
  for section in 5 ""; do
    found=$(MANPATH="$root/usr/share/man" man -w $section "$name" 2>&1) ||
      { fail "man -w $section $name finds nothing: $found"; continue; }
    [ "$(realpath "$found")" = "$(realpath "$root/usr/share/man/man5/kelvane.5.gz")" ] ||
      fail "man -w $section $name finds $found"
  done
done
exit $status
