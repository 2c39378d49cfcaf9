# Sourced by the checks at a real terminal: one tmux session and the
# terminal's mode after an interrupt.

# tmux_start NAME: a scratch directory $work and a detached 80x25 session "s"
# on a tmux server of the script's own ($sock), both gone when the script
# ends. Without tmux the check is skipped (77).
tmux_start() {
  command -v tmux >/dev/null || exit 77
  work=$(mktemp -d)
  sock=$1$$
  trap 'tmux -L $sock kill-server 2>/dev/null; rm -rf "$work"' EXIT
  tmux -L "$sock" new-session -d -s s -x 80 -y 25 "bash --norc --noprofile"
}

# mode_back_after_interrupt SAYING: C-c to the pane, then its shell records the
# terminal's mode. Prints SAYING with the echo and icanon flags; fails unless
# both are on.
mode_back_after_interrupt() {
  tmux -L "$sock" send-keys -t s C-c
  sleep 0.5
  tmux -L "$sock" send-keys -t s "stty -a > $work/stty" Enter
  for _ in $(seq 30); do [ -s "$work/stty" ] && break; sleep 0.1; done
  echo "$1 $(grep -o -- '-\?echo \|-\?icanon' "$work/stty" | tr '\n' ' ')"
  grep -q -- ' echo ' "$work/stty" && grep -q -- ' icanon' "$work/stty" && ! grep -q -- '-echo \|-icanon' "$work/stty"
}
