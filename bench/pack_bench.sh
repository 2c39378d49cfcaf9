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

source "$here/timing.sh"
psnr() { /usr/bin/compare -metric PSNR "$work/in.ppm" "$1" null: 2>&1 || true; }

cd "$work"
measure cjpeg "cjpeg -quality 95 -sample 1x1" 5 cjpeg -quality 95 -sample 1x1 -outfile cjpeg.jpg in.ppm
echo "   $(stat -c %s cjpeg.jpg) bytes, PSNR $(psnr cjpeg.jpg)"
measure imgpack "imgpack /JFIF" 5 "$build/programs/imgpack" in.bmp out.jpg /JFIF
echo "   $(stat -c %s OUT.JPG) bytes, PSNR $(psnr OUT.JPG)   time ratio $(ratio imgpack cjpeg)"
grep -q ERROR imgpack.out && { echo "imgpack failed:"; cat imgpack.out; }
true
