#!/usr/bin/env bash
# Decompression: imgunpack /TGA24 against djpeg -targa on one large JFIF file
# (the large sample picture through cjpeg -quality 95 -sample 1x1).
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=$(bash "$here/sample_picture.sh")
/usr/bin/convert "$picture" -depth 8 "$work/in.ppm"
cjpeg -quality 95 -sample 1x1 "$work/in.ppm" > "$work/in.jpg"
read -r w h < <(head -c 40 "$work/in.ppm" | sed -n 2p)
echo "picture: ${w}x${h}, JFIF $(stat -c %s "$work/in.jpg") bytes"

source "$here/timing.sh"

measure djpeg "djpeg -targa" 5 djpeg -targa -outfile "$work/djpeg.tga" "$work/in.jpg"
echo
cd "$work"
measure ours "imgunpack /TGA24" 5 "$build/programs/imgunpack" in.jpg OURS.TGA /TGA24
echo
echo "time ratio imgunpack / djpeg: $(ratio ours djpeg)"
