#!/usr/bin/env bash
# IMGVIEW /TA in the window (Xvfb): it sets no mode before its first file,
# yet each file's line shows in the window while the board's window shows
# the file (a screenshot equal to that wait's frame file, which holds the
# line), and afterwards the last text screen, the last file's lines, is on
# standard output once.
# Skipped (77) without Xvfb or ImageMagick's import.
set -euo pipefail
view=$(realpath "$1")
command -v import >/dev/null || exit 77
. "$(dirname "${BASH_SOURCE[0]}")/../screen/xvfb_session.sh"
xvfb_start 1920x1080
cd "$work"
ppmmake red 64 48 | ppmtotga -rgb >a.tga
ppmmake green 64 48 | ppmtotga -rgb >b.tga
ppmmake blue 64 48 | ppmtotga -rgb >c.tga

IMGPC_SCREEN=window IMGPC_SCALE=1 IMGPC_FRAMES="$work/frames" "$view" '*.tga' /TA /T3 </dev/null >out.txt &
pid=$!
n=0
for name in a b c; do
  n=$((n + 1))
  frame=$work/frames/000$n
  for _ in $(seq 50); do [ -f "$frame.png" ] && break; sleep 0.1; done
  sleep 0.5
  import -window imgpc shot.png
  differing=$(compare -metric AE shot.png "$frame.png" null: 2>&1 || true)
  echo "$name.tga: the window as its frame file but for $differing pixels"
  [ "$differing" = 0 ]
  grep -q "^Viewing image file $name.tga to TARGA screen$" "$frame.txt"
done
status=0
wait "$pid" || status=$?
[ "$status" = 18 ]
printf '\nDOS - File to screen software deompression utility Version 4.0\nViewing image file c.tga to TARGA screen\n' |
  cmp - out.txt
echo "after the run: the last file's lines once on standard output"
