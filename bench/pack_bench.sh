#!/usr/bin/env bash
# IMGPACK /JFIF from a 24-bit BMP against cjpeg from the same pixels as PPM
# (its fastest input), at the same quantiser scale and sampling (Qfactor 5
# is cjpeg's quality 95, luminance 1x1) on a large photographic picture: on
# one core with one thread, and on every processor with the default threads.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
sample_ppm
/usr/bin/convert "$work/in.ppm" BMP3:"$work/in.bmp"
core=$(quiet_core)
machine_line

psnr() { /usr/bin/compare -metric PSNR "$work/in.ppm" "$1" null: 2>&1 || true; }

cd "$work"
ours="$build/programs/imgpack in.bmp out.jpg /JFIF"
peer="cjpeg -quality 95 -sample 1x1 -outfile cjpeg.jpg in.ppm"
header "imgpack /JFIF vs cjpeg (PPM)"
paired ours1 "IMGPC_THREADS=1 $ours" peer1 "$peer" "$runs" "$core"
row "one core ($core), one thread" ours1 peer1
paired oursN "$ours" peerN "$peer" "$runs" all
row "all processors, default threads" oursN peerN
grep -q ERROR ours1.out && { echo "imgpack failed:"; cat ours1.out; }
echo "   ours $(stat -c %s OUT.JPG) bytes, PSNR $(psnr OUT.JPG); peer $(stat -c %s cjpeg.jpg) bytes, PSNR $(psnr cjpeg.jpg)"

# Peak memory does not grow with the picture: a quarter of it, once each.
/usr/bin/convert in.ppm -resize 50% -depth 8 small.ppm
/usr/bin/convert small.ppm BMP3:small.bmp
paired small "$build/programs/imgpack small.bmp small.jpg /JFIF" small_peer "cjpeg -quality 95 -sample 1x1 -outfile s.jpg small.ppm" 1 all
echo "   peak memory at a quarter of the pixels: ours $(cat small.kb) KB, peer $(cat small_peer.kb) KB"
