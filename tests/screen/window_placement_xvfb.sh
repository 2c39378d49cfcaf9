#!/usr/bin/env bash
# The window on a 1280x1024 display with no window manager (Xvfb), where
# nothing but the program places it: each window, the TARGA board's too,
# lies wholly on the display (xwininfo), at the largest whole scale that
# fits, IMGPC_SCALE=8 lowered to it. After the window closes, the text
# screen's words are on standard output. Skipped (77) without Xvfb or xwininfo.
set -euo pipefail
probe=$1
command -v xwininfo >/dev/null || exit 77
. "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
xvfb_start 1280x1024

# window name, picture width: its geometry inside the display, at scale 2
inside() {
  read -r x y w h < <(xwininfo -name "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                             /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  echo "$screen${scale:+ IMGPC_SCALE=$scale}, window $1: ${w}x$h at +$x+$y on 1280x1024"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 1024 ] && [ "$w" = $((2 * $2)) ]
}
for run in hicolor text targa hicolor:8; do
  screen=${run%:*}
  scale=${run#"$screen"}
  scale=${scale#:}
  rm -rf "$work/f"
  IMGPC_SCREEN=window IMGPC_SCALE=$scale IMGPC_FRAMES="$work/f" "$probe" "$screen" 3 </dev/null >"$work/out-$screen" &
  pid=$!
  for _ in $(seq 40); do [ -f "$work/f/0001.png" ] && break; sleep 0.1; done
  sleep 0.5
  inside imgpc 640
  [ "$screen" != targa ] || inside imgpc-targa 512
  wait "$pid"
done
echo "after the text screen's window closed, standard output: $(head -n 1 "$work/out-text")"
grep -q "^Stand-in PC text screen$" "$work/out-text"
