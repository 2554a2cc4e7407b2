#!/usr/bin/env bash
# README's steps that put the sample board in place, then every command of the
# sample board at the console, run as the unit runs Kelvane: its user, its
# folder and its environment (Environment=, on an empty one), on a terminal
# (tmux). systemd does not run here, so this is done by hand, in a mount
# namespace of its own where /srv is a scratch folder and the scratch root's
# account is known; the steps' and the unit's paths are the installed ones,
# but for the package's own files, which are in the scratch root.
#   tests/packaging/console-commands.sh ROOT README
set -euo pipefail
trap 'echo "$0: line $LINENO: \"$BASH_COMMAND\" failed with $?"' ERR
root=$1
readme=$2
for tool in unshare setpriv tmux; do
  command -v "$tool" >/dev/null || { echo "not run: $tool is not installed"; exit 77; }
done
unshare --mount --propagation private true 2>/dev/null ||
  { echo "not run: no mount namespace can be made here"; exit 77; }
# The first block of commands in README's "The console at boot", read by one
# program (a reader that stops early would leave a writer to SIGPIPE).
steps=$(awk '/^## The console at boot/ { section = 1; next }
             section && /^## / { exit }
             section && /^    / { found = 1; sub(/^    /, ""); print; next }
             found { exit }' "$readme")
[ -n "$steps" ] || { echo "README has no steps for the board"; exit 1; }
exec unshare --mount --propagation private bash "$(dirname "$0")/console-commands-inside.sh" \
  "$root" "$steps"
