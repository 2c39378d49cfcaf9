#!/usr/bin/env bash
# IMGMENU at a real terminal (tmux): the menu shows in the pane; C-c while
# it waits with an image held in a temporary file gives the terminal its mode
# back (stty shows echo and icanon), leaves no temporary file, and leaves the
# last screen's words on the normal screen.
set -euo pipefail
menu=$1
. "$(dirname "${BASH_SOURCE[0]}")/../screen/tmux_session.sh"
tmux_start menu
mkdir "$work/tmp"
/usr/bin/python3 -c "
from PIL import Image
Image.frombytes('RGB', (64, 48), bytes((x * 4) % 256 for x in range(64 * 48 * 3))).save('$work/pic.tga')"

pane() { tmux -L "$sock" capture-pane -p -t s; }
wait_for() {
  for _ in $(seq 50); do pane | grep -q -- "$1" && return 0; sleep 0.1; done
  echo "the pane never showed: $1"; pane; return 1
}

tmux -L "$sock" send-keys -t s "cd $work && TMP=$work/tmp IMGPC_EMS_KB=0 IMGPC_XMS_KB=0 IMGPC_SCREEN=terminal $menu" Enter
wait_for "Enter your selection, or 100 to exit:"
pane | grep -q "^50- Change BitMap brightness\.  *51- Capture VGA to BitMap\.$"
tmux -L "$sock" send-keys -t s 1 Enter
wait_for "Input file name:"
tmux -L "$sock" send-keys -t s pic.tga Enter
wait_for "pic.tga loaded to the BitMap. Press any key to continue."
held=$(ls "$work/tmp" | wc -l)
echo "after the load: $held temporary file(s)"
[ "$held" -eq 1 ]
mode_back_after_interrupt "stty after C-c:"
left=$(ls "$work/tmp" | wc -l)
echo "after C-c: $left temporary file(s)"
[ "$left" -eq 0 ]
pane | grep -q "^pic.tga loaded to the BitMap. Press any key to continue.$"
pane | grep -q "^50- Change BitMap brightness\.  *51- Capture VGA to BitMap\.$"
echo "after C-c: the last screen on the normal screen"
