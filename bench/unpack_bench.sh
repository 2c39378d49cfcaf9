#!/usr/bin/env bash
# IMGUNPACK /TGA24 against djpeg -ppm (its fastest output) on JFIF files of a
# large photographic picture made by cjpeg at quality 95, sampled 1x1 and
# 2x2: on one core with one thread, and on every processor with the default threads.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
sample_ppm
core=$(quiet_core)
machine_line

cd "$work"
for sampling in 1x1 2x2; do
  cjpeg -quality 95 -sample "$sampling" in.ppm > "in$sampling.jpg"
  ours="$build/programs/imgunpack in$sampling.jpg OURS.TGA /TGA24"
  peer="djpeg -ppm -outfile djpeg.ppm in$sampling.jpg"
  header "imgunpack /TGA24 vs djpeg -ppm, $sampling"
  paired "ours1_$sampling" "IMGPC_THREADS=1 $ours" "peer1_$sampling" "$peer" "$runs" "$core"
  row "one core ($core), one thread" "ours1_$sampling" "peer1_$sampling"
  paired "oursN_$sampling" "$ours" "peerN_$sampling" "$peer" "$runs" all
  row "all processors, default threads" "oursN_$sampling" "peerN_$sampling"
done
/usr/bin/convert OURS.TGA ours.ppm
echo "   the last decode against djpeg's: $(/usr/bin/compare -metric PSNR djpeg.ppm ours.ppm null: 2>&1 || true) dB PSNR"

# Peak memory does not grow with the picture: a quarter of it, once each.
/usr/bin/convert in.ppm -resize 50% -depth 8 small.ppm
cjpeg -quality 95 -sample 1x1 small.ppm > small.jpg
paired small "$build/programs/imgunpack small.jpg SMALL.TGA /TGA24" small_peer "djpeg -ppm -outfile s.ppm small.jpg" 1 all
echo "   peak memory at a quarter of the pixels: ours $(cat small.kb) KB, peer $(cat small_peer.kb) KB"
