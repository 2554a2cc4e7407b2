#!/usr/bin/env bash
# The package as lintian sees it with every tag shown, pedantic ones included:
# no error and no warning. The overrides the package carries say why each tag
# they silence is wrong for this program.
set -euo pipefail
build=$1
command -v lintian >/dev/null || { echo "not run: lintian is not installed"; exit 77; }
packages=("$build"/*.deb)
[ -f "${packages[0]}" ] || { echo "not run: the package was not built"; exit 77; }
output=$(lintian -EvIL +pedantic --fail-on none "${packages[@]}" 2>&1)
echo "$output"
! grep -q '^[EW]: ' <<<"$output"
