#!/usr/bin/env bash
# The Makefile as a make user drives it, on a release build of its own: plain
# `make` builds the program without a warning; `make install prefix=/usr`
# installs under /usr; a prefix given twice over, a GNU folder variable the
# install does not take and a relative prefix are refused before anything is
# built or installed; `make uninstall` with a DESTDIR other than the install's
# names what it did not find and fails, and with the install's own removes
# everything; `make demo` says how the program ended and succeeds, also after
# an error stop.
set -euo pipefail
source=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# As a user's shell would start it, not as a sub-make of `make test`.
unset MAKEFLAGS MFLAGS MAKELEVEL MAKEOVERRIDES
run_make() { make --no-print-directory -C "$source" RELEASE_BUILD="$build" "$@"; }

status=0
fail() { echo "$*"; status=1; }

rm -rf "$build"
run_make >"$scratch/make.log" 2>&1 || { cat "$scratch/make.log"; exit 1; }
[ -x "$build/src/kelvane" ] || fail "plain make built no $build/src/kelvane"
! grep -n 'warning:' "$scratch/make.log" || fail "plain make's build has warnings (above)"
grep -q "Built $build/src/kelvane" "$scratch/make.log" || fail "plain make does not say what it built"

root=$scratch/root
run_make install prefix=/usr DESTDIR="$root" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; exit 1; }
[ -x "$root/usr/bin/kelvane" ] || fail "make install prefix=/usr put no /usr/bin/kelvane"
[ ! -e "$root/usr/local" ] || fail "make install prefix=/usr installed under /usr/local"
grep -qx 'ExecStart=/usr/bin/kelvane.*' "$root/usr/lib/systemd/system/kelvane@.service" ||
  fail "the unit installed with prefix=/usr does not start /usr/bin/kelvane"

refused() {  # EXPECTED-MESSAGE MAKE-ARGUMENTS...
  local expected=$1
  shift
  local said code=0
  said=$(run_make install DESTDIR="$scratch/refused" "$@" 2>&1) || code=$?
  [ $code -ne 0 ] || fail "make install $* was not refused"
  grep -qF -- "$expected" <<<"$said" || fail "make install $* did not say '$expected': $said"
  [ ! -e "$scratch/refused" ] || fail "make install $* installed something"
}
refused "prefix=/usr and PREFIX=/opt differ" prefix=/usr PREFIX=/opt
refused "bindir mandir not taken" bindir=/sbin mandir=/man
refused "the prefix 'usr' is not an absolute path" prefix=usr

code=0
run_make uninstall DESTDIR="$scratch/elsewhere" >"$scratch/wrong.log" 2>&1 || code=$?
[ $code -ne 0 ] || fail "make uninstall with another DESTDIR than the install's succeeded"
grep -qF "not found, so not removed: $scratch/elsewhere/usr/bin/kelvane" "$scratch/wrong.log" ||
  fail "make uninstall with another DESTDIR does not name what it did not find: $(cat "$scratch/wrong.log")"
[ -x "$root/usr/bin/kelvane" ] || fail "make uninstall with another DESTDIR removed the install"
run_make uninstall DESTDIR="$root" >"$scratch/uninstall.log" 2>&1 ||
  fail "make uninstall with the install's DESTDIR failed: $(cat "$scratch/uninstall.log")"
left=$(find "$root" ! -type d)
[ -z "$left" ] || fail "left after make uninstall: $left"

# The demo, its keys from standard input: Q, then a colour editor whose input
# ends, an error stop (62, "Input past end of file").
for case in "Q|after Q (or Ctrl+C at a reply)|0" "C|after an error stop, error 62 (the report is above)|62"; do
  IFS='|' read -r keys how code <<<"$case"
  said=$(printf '%s\r' "$keys" | run_make demo DEMO_BOARD="$scratch/demo" 2>&1) ||
    { fail "make demo ended as a failure after $keys: $said"; continue; }
  grep -qF "make demo: Kelvane ended $how, with status $code; the board it ran on is in $scratch/demo." <<<"$said" ||
    fail "make demo does not say that Kelvane ended $how: $said"
done
exit $status
