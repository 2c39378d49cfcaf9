#!/usr/bin/env bash
# The terminal as a person sees it, under tmux: the pane's text equals the
# text frame file and the cursor stands where the frame says; a 256-colour
# picture and a hi-colour one show as half blocks; after the program the normal screen is back;
# IMGVIEW's picture, a quarter of the hi-colour screen, in its quarter of the half blocks.
set -euo pipefail
probe=$1
imgview=${2:+$(realpath "$2")}
command -v tmux >/dev/null || exit 77
work=$(mktemp -d)
sock=screen$$
trap 'tmux -L $sock kill-server 2>/dev/null; rm -rf "$work"' EXIT
tmux -L "$sock" new-session -d -s s -x 80 -y 25 "bash --norc --noprofile"
tmux -L "$sock" send-keys -t s "echo before; IMGPC_SCREEN=terminal IMGPC_FRAMES=$work/f $probe text 3" Enter
for _ in $(seq 40); do [ -f "$work/f/0001.txt" ] && break; sleep 0.1; done
sleep 0.5
tmux -L "$sock" capture-pane -p -t s >"$work/pane.txt"
cursor=$(tmux -L "$sock" display -p -t s '#{cursor_x},#{cursor_y}')
tail -n +2 "$work/f/0001.txt" >"$work/want.txt"
diff "$work/want.txt" "$work/pane.txt"
grep -q "cursor $cursor\$" "$work/f/0001.txt"
echo "text: pane equals the frame file, cursor at $cursor"
sleep 3
tmux -L "$sock" capture-pane -p -t s | grep -q "^before" || { echo "normal screen not restored"; exit 1; }
tmux -L "$sock" send-keys -t s "clear; IMGPC_SCREEN=terminal $probe mode13 2" Enter
sleep 1
blocks=$(tmux -L "$sock" capture-pane -p -t s | grep -o '▀' | wc -l)
echo "mode 13h: $blocks half-block cells"
[ "$blocks" -ge 80 ]
tmux -L "$sock" send-keys -t s "clear; IMGPC_SCREEN=terminal $probe hicolor 2" Enter
sleep 1
blocks=$(tmux -L "$sock" capture-pane -p -t s | grep -o '▀' | wc -l)
echo "hi-colour: $blocks half-block cells"
[ "$blocks" -ge 80 ]
sleep 2
# The TARGA board's picture: beside the text screen on a wide terminal, below it on a narrow one.
for size in 160x40 80x50; do
  tmux -L "$sock" new-session -d -s "t$size" -x "${size%x*}" -y "${size#*x}" "bash --norc --noprofile"
  rm -rf "$work/t"
  tmux -L "$sock" send-keys -t "t$size" "IMGPC_SCREEN=terminal IMGPC_FRAMES=$work/t $probe targa 3" Enter
  for _ in $(seq 40); do [ -f "$work/t/0001.txt" ] && break; sleep 0.1; done
  sleep 0.5
  tmux -L "$sock" capture-pane -p -t "t$size" >"$work/pane.txt"
  if [ "$size" = 160x40 ]; then
    cut -c1-80 "$work/pane.txt" | head -25 | sed 's/ *$//' >"$work/text.txt"
    board=$(cut -c82- "$work/pane.txt" | grep -o '▀' | wc -l)
  else
    head -25 "$work/pane.txt" | sed 's/ *$//' >"$work/text.txt"
    board=$(tail -n +27 "$work/pane.txt" | grep -o '▀' | wc -l)
  fi
  tail -n +2 "$work/t/0001.txt" | diff - "$work/text.txt"
  echo "targa at $size: the text screen as its frame, the board in $board half-block cells"
  [ "$board" -ge 500 ]
  sleep 3
done
if [ -n "$imgview" ]; then
  /usr/bin/convert -size 320x240 -seed 5 plasma:fractal -depth 8 "$work/pic.ppm"
  cjpeg "$work/pic.ppm" > "$work/pic.jpg"
  tmux -L "$sock" send-keys -t s "clear; cd $work && IMGPC_SCREEN=terminal $imgview pic.jpg /T3" Enter
  sleep 1.5
  tmux -L "$sock" capture-pane -p -e -t s >"$work/pane.txt"
  # Cells whose upper or lower half is lit, in the whole pane and in its bottom-left quarter.
  lit() { grep -o $'\e\[[34]8;2;[0-9;]*m' | grep -vc ';2;0;0;0m$' || true; }
  all=$(lit <"$work/pane.txt")
  corner=$(head -n 25 "$work/pane.txt" | tail -n 12 | cut -d$'\xe2' -f1-41 | lit)
  echo "imgview: $all lit half-block colours, $corner of them in the bottom-left quarter"
  [ "$all" -ge 400 ] && [ "$corner" -ge $((all * 9 / 10)) ]
  sleep 2
fi
