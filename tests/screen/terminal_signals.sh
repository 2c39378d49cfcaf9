#!/usr/bin/env bash
# At a real terminal (tmux): a program waiting for a key gets C-c and the
# terminal's mode comes back (stty shows echo and icanon); a 5-second timed
# wait on the real clock sleeps instead of spinning.
set -euo pipefail
probe=$1
command -v tmux >/dev/null || exit 77
work=$(mktemp -d)
sock=signals$$
trap 'tmux -L $sock kill-server 2>/dev/null; rm -rf "$work"' EXIT
tmux -L "$sock" new-session -d -s s -x 80 -y 25 "bash --norc --noprofile"
tmux -L "$sock" send-keys -t s "IMGPC_SCREEN=terminal $probe key" Enter
sleep 1
stty_during=$(tmux -L "$sock" display -p -t s '#{pane_current_command}')
tmux -L "$sock" send-keys -t s C-c
sleep 0.5
tmux -L "$sock" send-keys -t s "stty -a > $work/stty" Enter
for _ in $(seq 30); do [ -s "$work/stty" ] && break; sleep 0.1; done
echo "C-c while $stty_during waited for a key; stty afterwards: $(grep -o -- '-\?echo \|-\?icanon' "$work/stty" | tr '\n' ' ')"
grep -q -- ' echo ' "$work/stty" && grep -q -- ' icanon' "$work/stty"
! grep -q -- '-echo \|-icanon' "$work/stty"
tmux -L "$sock" send-keys -t s "/usr/bin/python3 -c 'import resource,subprocess; subprocess.run([\"$probe\",\"wait\",\"5\"]); u=resource.getrusage(resource.RUSAGE_CHILDREN); print(u.ru_utime+u.ru_stime)' > $work/cpu" Enter
for _ in $(seq 100); do [ -s "$work/cpu" ] && break; sleep 0.1; done
echo "CPU of a 5-second wait at the terminal: $(cat "$work/cpu") s"
/usr/bin/python3 -c "import sys; sys.exit(0 if float(open('$work/cpu').read()) < 0.1 else 1)"
