#!/usr/bin/env bash
# The part of console-commands.sh inside its mount namespace.
#   console-commands-inside.sh ROOT STEPS
set -euo pipefail
trap 'echo "$0: line $LINENO: \"$BASH_COMMAND\" failed with $?"' ERR
root=$1
steps=$2
unit=$root/usr/lib/systemd/system/kelvane@.service
scratch=$(mktemp -d)
trap 'tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
server=kelvane-console-$$
status=0
fail() { echo "$*"; status=1; }

# The unit's account, known here as it is in the scratch root.
mount -t tmpfs -o mode=0755 scratch-srv /srv
for database in passwd group; do
  { cat /etc/$database; grep '^_kelvane:' "$root/etc/$database"; } >"$scratch/$database"
  mount --bind "$scratch/$database" /etc/$database
done
# The program, where the account may start it.
chmod 0755 "$scratch"
install -m 0755 "$root/usr/bin/kelvane" "$scratch/kelvane"

while IFS= read -r step; do
  eval "${step//\/usr\/share\/kelvane\//$root/usr/share/kelvane/}" ||
    { echo "README's step '$step' failed"; exit 1; }
done <<<"$steps"

user=$(sed -n 's/^User=//p' "$unit")
folder=$(sed -n 's/^WorkingDirectory=//p' "$unit")
[ "$(sed -n 's/^ExecStart=//p' "$unit")" = /usr/bin/kelvane ] ||
  { echo "the unit's ExecStart is not /usr/bin/kelvane"; exit 1; }
environment=()
while read -r -a assignments; do
  environment+=("${assignments[@]}")
done < <(sed -n 's/^Environment=//p' "$unit")
printf '%q ' cd "$folder" >"$scratch/run"
printf '&& exec env -i TERM=screen USER=%q LOGNAME=%q ' "$user" "$user" >>"$scratch/run"
printf '%q ' "${environment[@]}" setpriv --reuid="$user" --regid="$user" --init-groups \
  "$scratch/kelvane" >>"$scratch/run"
tmux -L "$server" -f /dev/null new-session -d -x 100 -y 30 \
  "bash $scratch/run; echo kelvane ended with status \$?; sleep 60"
tmux -L "$server" set-option -g history-limit 5000

screen() { tmux -L "$server" capture-pane -p -J -S -5000; }
# Whether the console shows TEXT (no pipe into grep -q, which would leave tmux
# to SIGPIPE).
shows() { [[ $(screen) == *"$1"* ]]; }
wait_for() {  # TEXT SECONDS
  local deadline=$((SECONDS + $2))
  until shows "$1"; do
    [ $SECONDS -lt $deadline ] || { fail "no '$1' on the console within $2 s"; return 0; }
    sleep 0.2
  done
}
keys() { tmux -L "$server" send-keys "$@"; }
# The prompt waits on the cursor's row, with nothing typed after it yet.
at_prompt() {
  local row
  row=$(tmux -L "$server" display-message -p '#{cursor_y}')
  [[ $(tmux -L "$server" capture-pane -p -S "$row" -E "$row") == *'Night Owl BBS>' ]]
}
back_at_prompt() {  # WHAT SECONDS
  local deadline=$((SECONDS + $2))
  until at_prompt; do
    [ $SECONDS -lt $deadline ] || { fail "no prompt came back within $2 s after $1"; return 0; }
    sleep 0.2
  done
}

wait_for 'Night Owl BBS>' 10
keys B Enter
wait_for 'Board session ended' 30
back_at_prompt B 10
wait_for 'NIGHTOWL BBS, node 1' 1

keys E Enter
wait_for 'Enter external utility' 5
for utility in 1 2 3 4 5 6 7 8 9 10; do
  keys "$utility" Enter
  sleep 0.5
done
keys 0 Enter
back_at_prompt "E and the ten utilities" 20
for output in 'Filesystem' 'Mem:' 'load average' 'total ' 'PID' 'NIGHTOWL' "$(uname -s)"; do
  shows "$output" || fail "a utility of the sample board did not show '$output'"
done

keys T Enter
wait_for 'Night Owl BBS' 5
sleep 1
if command -v nano >/dev/null; then keys C-x; else keys Escape ':q!' Enter; fi
back_at_prompt "T and the editor" 10

keys S Enter
sleep 1
keys 'echo "shell of $(id -un) in $PWD, home $HOME"' Enter
wait_for "shell of $user in $folder, home $folder" 5
keys exit Enter
back_at_prompt "S and exit" 10

keys Q Enter
wait_for 'kelvane ended with status 0' 10
if screen | grep -E 'not found|No such file|Permission denied'; then
  fail "a command of the sample board failed on the console (above)"
fi
[ $status -eq 0 ] || screen
exit $status
