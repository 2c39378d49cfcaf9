#!/usr/bin/env bash
# IMGPACK /JFIF against cjpeg at the same quantiser scale and sampling
# (Qfactor 5 is cjpeg's quality 95, luminance 1x1) on a large photographic
# picture, given to IMGPACK as a 24-bit BMP: time and peak memory of each.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=$(bash "$here/sample_picture.sh")
/usr/bin/convert "$picture" -depth 8 "$work/in.ppm"
/usr/bin/convert "$work/in.ppm" BMP3:"$work/in.bmp"
read -r w h < <(head -c 40 "$work/in.ppm" | sed -n 2p)
echo "picture: $(basename "$(dirname "$(dirname "$(dirname "$picture")")")") ${w}x${h}, BMP $(stat -c %s "$work/in.bmp") bytes"

measure() {  # key, label, command...: prints seconds and peak KB, keeps the seconds as $work/key.secs
  local key=$1 label=$2; shift 2
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/$key.out" || true  # IMGPACK ends with 18
  read -r secs kb < <(tail -n 1 "$work/time")
  printf '%-32s %7.2f s %9d KB' "$label" "$secs" "$kb"
  echo "$secs" > "$work/$key.secs"
}
psnr() { /usr/bin/compare -metric PSNR "$work/in.ppm" "$1" null: 2>&1 || true; }

cd "$work"
measure cjpeg "cjpeg -quality 95 -sample 1x1" cjpeg -quality 95 -sample 1x1 -outfile cjpeg.jpg in.ppm
echo "   $(stat -c %s cjpeg.jpg) bytes, PSNR $(psnr cjpeg.jpg)"
measure imgpack "imgpack /JFIF" "$build/programs/imgpack" in.bmp out.jpg /JFIF
ratio=$(awk -v a="$(cat imgpack.secs)" -v b="$(cat cjpeg.secs)" 'BEGIN { printf "%.2f", a / b }')
echo "   $(stat -c %s OUT.JPG) bytes, PSNR $(psnr OUT.JPG)   time ratio $ratio"
grep -q ERROR imgpack.out && { echo "imgpack failed:"; cat imgpack.out; }
true
