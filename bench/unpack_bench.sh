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

measure() {  # key, label, command...: prints seconds and peak KB, keeps the seconds as key.secs
  local key=$1 label=$2; shift 2
  # imgunpack ends a batch with status 18; time then notes the status on a line of its own.
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null || true
  read -r secs kb < <(tail -n 1 "$work/time")
  printf '%-22s %7.2f s %9d KB peak\n' "$label" "$secs" "$kb"
  echo "$secs" > "$work/$key.secs"
}

measure djpeg "djpeg -targa" djpeg -targa -outfile "$work/djpeg.tga" "$work/in.jpg"
cd "$work"
measure ours "imgunpack /TGA24" "$build/programs/imgunpack" in.jpg OURS.TGA /TGA24
ratio=$(awk -v a="$(cat "$work/ours.secs")" -v b="$(cat "$work/djpeg.secs")" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
echo "time ratio imgunpack / djpeg: $ratio"
