#!/usr/bin/env bash
# Programs that show pictures on the TARGA board keep their words readable
# (tmux, 130 x 40). IMGVIEW /TA sets no mode before its first file: each
# file's line shows on the text screen beside the board while the file is
# shown, and afterwards the last text screen, the last file's lines, is on
# the normal screen once. From a machine without a display adapter no screen
# shows the lines: every one follows once, in order. With no presenter, into
# a pipe, the first file's lines come as they are written (no mode is set
# yet), the last text screen at the end. IMGMENU's board items 22 and 32 show
# their results beside the board; its last screen, the menu and "EXIT DEMO",
# stays on the normal screen once.
set -euo pipefail
menu=$(realpath "$1")
view=$(realpath "$2")
. "$(dirname "${BASH_SOURCE[0]}")/../screen/tmux_session.sh"
tmux_start board
cd "$work"
ppmmake red 64 48 | ppmtotga -rgb >a.tga
ppmmake green 64 48 | ppmtotga -rgb >b.tga
ppmmake blue 64 48 | ppmtotga -rgb >c.tga
ppmmake rgb:80/40/c0 200 150 | cjpeg >p.jpg
line() { echo "Viewing image file $1.tga to TARGA screen"; }
lines() { for name in a b c; do line $name; done; }
title="DOS - File to screen software deompression utility Version 4.0"
once() { [ "$(grep -c -x -- "$1" <<<"$2")" = 1 ] || { echo "not once on the normal screen: $1"; echo "$2"; exit 1; }; }
absent() { ! grep -q -- "$1" <<<"$2" || { echo "on the normal screen: $1"; echo "$2"; exit 1; }; }

tmux -L "$sock" new-session -d -s b -x 130 -y 40 "bash --norc --noprofile"
pane() { tmux -L "$sock" capture-pane -p -t b | sed 's/ *$//'; }
wait_for() {
  for _ in $(seq 50); do pane | grep -q -- "$1" && return 0; sleep 0.1; done
  echo "the pane never showed: $1"; pane; return 1
}
# The board's picture may follow its line by a frame.
board_beside() {
  for _ in $(seq 50); do [ "$(pane | cut -c82- | grep -o '▀' | wc -l)" -ge 500 ] && return 0; sleep 0.1; done
  echo "no board beside the text screen"; pane; return 1
}

# Each file is shown until a key; its line stands beside the board meanwhile.
tmux -L "$sock" send-keys -t b "clear && IMGPC_SCREEN=terminal $view '*.tga' /TA; echo STATUS \$?" Enter
for name in a b c; do
  wait_for "^Viewing image file $name.tga to TARGA screen  *▀"
  board_beside
  tmux -L "$sock" send-keys -t b x
done
wait_for "^STATUS 18$"
after=$(pane)
[ "$(grep '^Viewing image file' <<<"$after")" = "$(line c)" ]
once "$title" "$after"
absent '▀' "$after"
echo "imgview /TA: each file's line beside the board while it shows, the last file's lines once on the normal screen after"

tmux -L "$sock" send-keys -t b "clear && IMGPC_VIDEO=none IMGPC_SCREEN=terminal IMGPC_CLOCK=virtual IMGPC_KEYS= $view '*.tga' /TA /T0; s=\$?; echo; echo STATUS \$s" Enter
wait_for "^STATUS 18$"
[ "$(pane | grep '^Viewing image file')" = "$(lines)" ]
echo "imgview /TA without a display adapter: every line once on the normal screen after"

IMGPC_SCREEN=none IMGPC_CLOCK=virtual IMGPC_KEYS= "$view" '*.tga' /TA /T0 | cat >piped.txt || true
[ "$(grep '^Viewing image file' piped.txt)" = "$(line a; line c)" ]
echo "imgview /TA with no presenter, into a pipe: the first file's line as it came, the last one's at the end"

# IMGMENU: a TGA and a JPEG file on the board, then item 99, then the end.
tmux -L "$sock" send-keys -t b "clear && IMGPC_SCREEN=terminal $menu" Enter
wait_for "Enter your selection, or 100 to exit:"
answer() { for key in "$@"; do tmux -L "$sock" send-keys -t b "$key" Enter; sleep 0.2; done; }
answer 22 c.tga 0 0 0 0
wait_for "^c.tga successfully loaded to TARGA. Press any key to continue.$"
board_beside
tmux -L "$sock" send-keys -t b x
answer 32 p.jpg 0 0
wait_for "^Decompress p.jpg to TARGA screen. Press any key to continue.$"
board_beside
tmux -L "$sock" send-keys -t b x
answer 99
tmux -L "$sock" send-keys -t b x x
answer 100
wait_for "^EXIT DEMO$"
after=$(pane)
once "EXIT DEMO" "$after"
once "50- Change BitMap brightness.           51- Capture VGA to BitMap." "$after"
absent "successfully loaded\|Decompress p.jpg" "$after"
echo "imgmenu items 22 and 32: the results beside the board; the last screen once on the normal screen after"
