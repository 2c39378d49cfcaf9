#!/usr/bin/env bash
# IMGVIEW decoding a large JFIF file (cjpeg, quality 95) straight to the
# hi-colour screen against djpeg -ppm of the same file: the default machine's
# R, G, B mode at 640 x 480 and a 5-5-5 board's at 800 x 600. The screen
# shows the picture's bottom-left corner; every MCU of the file is entropy
# decoded, those that cannot be seen are not transformed.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
sample_ppm
core=$(quiet_core)
machine_line

cd "$work"
cjpeg -quality 95 in.ppm > in.jpg
view="IMGPC_SCREEN=none IMGPC_CLOCK=virtual IMGPC_KEYS= $build/programs/imgview in.jpg /T0"
peer="djpeg -ppm -outfile djpeg.ppm in.jpg"
header "imgview to the screen vs djpeg -ppm"
paired rgb1 "IMGPC_THREADS=1 $view" peer1 "$peer" "$runs" "$core"
row "640x480 R,G,B, one core ($core)" rgb1 peer1
paired rgbN "$view" peerN "$peer" "$runs" all
row "640x480 R,G,B, all processors" rgbN peerN
paired hi1 "IMGPC_THREADS=1 IMGPC_VIDEO=ati IMGPC_VIDEO_VARIANT=hicolor $view /V800" peer1b "$peer" "$runs" "$core"
row "800x600 5-5-5, one core ($core)" hi1 peer1b
