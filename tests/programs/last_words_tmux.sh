#!/usr/bin/env bash
# IMGMENU and IMGVIEW at real terminals (tmux) of 80, 130 and 200 columns:
# the menu's rows whole (as its frame file has them) beside the TARGA board's
# monitor or above it; after item 100 the normal screen is back with the
# menu's last screen on it, "EXIT DEMO" included; after `imgview notes.txt`
# its error stays there too.
set -euo pipefail
menu=$(realpath "$1")
view=$(realpath "$2")
. "$(dirname "${BASH_SOURCE[0]}")/../screen/tmux_session.sh"
tmux_start words
echo "not a picture" >"$work/notes.txt"

for columns in 80 130 200; do
  session=w$columns
  tmux -L "$sock" new-session -d -s "$session" -x "$columns" -y 40 "bash --norc --noprofile"
  pane() { tmux -L "$sock" capture-pane -p -t "$session"; }
  wait_for() {
    for _ in $(seq 50); do pane | grep -q -- "$1" && return 0; sleep 0.1; done
    echo "$columns columns: the pane never showed: $1"; pane; return 1
  }
  tmux -L "$sock" send-keys -t "$session" \
    "cd $work && clear && echo before && IMGPC_SCREEN=terminal IMGPC_FRAMES=$work/f$columns $menu" Enter
  wait_for "Enter your selection, or 100 to exit:"
  pane | head -25 | cut -c1-80 | sed 's/ *$//' >"$work/pane.txt"
  frame=$work/f$columns/0001.txt  # written just after the pane shows the menu: its head line and 25 rows
  for _ in $(seq 50); do [ "$(cat "$frame" 2>/dev/null | wc -l)" -ge 26 ] && break; sleep 0.1; done
  tail -n +2 "$frame" | diff - "$work/pane.txt"
  # The board's picture may follow the menu by a frame.
  for _ in $(seq 50); do
    board=$(pane | grep -o '▀' | wc -l)
    [ "$columns" = 80 ] || [ "$board" -lt 500 ] || break
    sleep 0.1
  done
  echo "$columns columns: the menu's 25 rows whole, the board in $board half-block cells"
  [ "$columns" = 80 ] || [ "$board" -ge 500 ]

  tmux -L "$sock" send-keys -t "$session" 100 Enter
  wait_for "^EXIT DEMO$"
  pane >"$work/after.txt"
  grep -q "^before$" "$work/after.txt"
  grep -q "^50- Change BitMap brightness\.  *51- Capture VGA to BitMap\.$" "$work/after.txt"
  if grep -q '▀' "$work/after.txt"; then echo "$columns columns: the board stays on the normal screen"; exit 1; fi
  echo "$columns columns: after item 100 the normal screen, with the menu's last rows and EXIT DEMO"

  tmux -L "$sock" send-keys -t "$session" "clear && IMGPC_SCREEN=terminal $view notes.txt" Enter
  wait_for "^IMGVIEW: error opening file notes.txt$"
  pane | grep -q "^ERROR -9 VIEWING IMAGE FILE notes.txt$"
  echo "$columns columns: imgview's error stays after it ends"
done
