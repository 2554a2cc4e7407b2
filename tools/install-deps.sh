#!/usr/bin/env bash
# Installs the Debian packages that one or more make targets need, and only
# those that are missing, so a machine that has them all is left alone.
#   tools/install-deps.sh build|package|test|boot-test|bench|fuzz...
set -euo pipefail
# libacl and libattr: the colour save keeps the old file's access list and
# attributes; libncurses-dev: the terminfo library, which says whether the
# terminal erases in the background colour.
build=(cmake ninja-build g++ make libacl1-dev libattr1-dev libncurses-dev)
declare -A needs=(
  [build]="${build[*]}"
  # dpkg-buildflags and dpkg-shlibdeps; file, which CPack reads the program with.
  [package]="${build[*]} dpkg-dev file"
  # The tests: googletest, libvterm and tmux for the terminal harness, strace and
  # faketime for the runs they watch, the manual pages' linters, lintian and
  # systemd for the package and its unit, acl and attr for the colour file's
  # access list and attributes, logrotate for the package's rule for the logs,
  # the terminfo entries of dvtm and Emacs's terminal (ncurses-term), and Xvfb,
  # xwd (x11-apps), rxvt-unicode, st (stterm), Eterm with the X core fonts it
  # draws with (xfonts-base) and zutty for the real X terminals; nano and
  # procps, which the sample board's editor command and utilities run where the
  # boot steps are tried.
  [test]="${build[*]} dpkg-dev file pkg-config libgtest-dev libgmock-dev libvterm-dev tmux
          strace libfaketime mandoc man-db lintian systemd acl attr logrotate ncurses-term
          xvfb x11-apps rxvt-unicode stterm eterm xfonts-base zutty cups cups-client nano procps"
  # The boot test: the package, a Debian machine made by debootstrap, written
  # into a disk image by mkfs.ext4 (e2fsprogs) and booted by qemu, driven from
  # Python.
  [boot-test]="${build[*]} dpkg-dev file debootstrap e2fsprogs qemu-system-x86 python3"
  [bench]="${build[*]} libbenchmark-dev"
  [fuzz]="${build[*]} clang libclang-rt-14-dev"
)
[ $# -gt 0 ] || { echo "usage: $0 build|package|test|boot-test|bench|fuzz..." >&2; exit 2; }
packages=()
for target in "$@"; do
  [ -n "${needs[$target]:-}" ] || { echo "$0: no such target: $target" >&2; exit 2; }
  read -r -d '' -a listed <<<"${needs[$target]}" || true
  packages+=("${listed[@]}")
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "Missing packages and no root access: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
