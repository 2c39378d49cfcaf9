#!/usr/bin/env bash
# The window as a person sees it: under Xvfb, a screenshot of the program's
# window at scale 1 equals its frame file, pixel for pixel, for a text screen,
# a mode 13h picture and a true-colour picture in a hi-colour mode, and so does the TARGA board's own window with its
# frame file beside a text screen; and IMGVIEW's window showing a JFIF file
# decoded straight into the hi-colour screen. Skipped (77) without Xvfb.
set -euo pipefail
probe=$1
imgview=${2:+$(realpath "$2")}
command -v import >/dev/null || exit 77
. "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
xvfb_start 1920x1080
# window name, frame file
same_as_frame() {
  import -window "$1" "$work/shot.png"
  differing=$(compare -metric AE "$work/shot.png" "$2" null: 2>&1 || true)
  echo "$screen, window $1: $(identify -format '%wx%h' "$work/shot.png") screenshot, $differing pixels differ from $(basename "$2")"
  [ "$differing" = 0 ]
}
for screen in text mode13 hicolor targa; do
  IMGPC_SCREEN=window IMGPC_SCALE=1 IMGPC_FRAMES="$work/$screen" "$probe" "$screen" 4 </dev/null &
  pid=$!
  for _ in $(seq 40); do [ -f "$work/$screen/0001.png" ] && break; sleep 0.1; done
  sleep 0.5
  same_as_frame imgpc "$work/$screen/0001.png"
  [ "$screen" != targa ] || same_as_frame imgpc-targa "$work/$screen/0001-targa.png"
  wait "$pid"
done
if [ -n "$imgview" ]; then
  screen=imgview
  /usr/bin/convert -size 320x240 -seed 5 plasma:fractal -depth 8 "$work/pic.ppm"
  cjpeg "$work/pic.ppm" > "$work/pic.jpg"
  (cd "$work" && IMGPC_SCREEN=window IMGPC_SCALE=1 IMGPC_FRAMES="$work/view" "$imgview" pic.jpg /T4 </dev/null >/dev/null) &
  pid=$!
  for _ in $(seq 40); do [ -f "$work/view/0001.png" ] && break; sleep 0.1; done
  sleep 0.5
  same_as_frame imgpc "$work/view/0001.png"
  wait "$pid" || [ $? = 18 ]  # a batch run's status
fi
