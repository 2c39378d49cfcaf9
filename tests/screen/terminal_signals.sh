#!/usr/bin/env bash
# At a real terminal (tmux): a program waiting for a key gets C-c and the
# terminal's mode comes back (stty shows echo and icanon); a 5-second timed
# wait on the real clock sleeps instead of spinning.
set -euo pipefail
probe=$1
. "$(dirname "${BASH_SOURCE[0]}")/tmux_session.sh"
tmux_start signals
tmux -L "$sock" send-keys -t s "IMGPC_SCREEN=terminal $probe key" Enter
sleep 1
stty_during=$(tmux -L "$sock" display -p -t s '#{pane_current_command}')
mode_back_after_interrupt "C-c while $stty_during waited for a key; stty afterwards:"
tmux -L "$sock" send-keys -t s "/usr/bin/python3 -c 'import resource,subprocess; subprocess.run([\"$probe\",\"wait\",\"5\"]); u=resource.getrusage(resource.RUSAGE_CHILDREN); print(u.ru_utime+u.ru_stime)' > $work/cpu" Enter
for _ in $(seq 100); do [ -s "$work/cpu" ] && break; sleep 0.1; done
echo "CPU of a 5-second wait at the terminal: $(cat "$work/cpu") s"
/usr/bin/python3 -c "import sys; sys.exit(0 if float(open('$work/cpu').read()) < 0.1 else 1)"
