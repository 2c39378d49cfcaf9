#!/usr/bin/env bash
# The main road on a built-in sample: a generated 24-bit TGA picture
# compressed by imgpack to KORV, JFIF and JTIF, each decompressed by
# imgunpack to a 24-bit TGA, with sizes, ratios and PSNR against the source.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python=/usr/bin/python3
width=640 height=480
"$python" "$here/demo_picture.py" make SAMPLE.TGA "$width" "$height"
source_bytes=$(stat -c %s SAMPLE.TGA)
echo "sample picture: ${width}x${height}, 24-bit TGA, $source_bytes bytes"
printf '%-6s %10s %8s %12s %10s\n' format bytes ratio "decoded to" "PSNR dB"
for format in K JFIF JTIF; do
  packed="SAMPLE_$format.CMP"
  unpacked="BACK_$format.TGA"
  # Both programs end a batch with status 18, whatever happened to the file.
  "$build/programs/imgpack" SAMPLE.TGA "$packed" "/$format" > pack.log 2>&1 || true
  if [ ! -s "$packed" ] || grep -q ERROR pack.log; then
    echo "$format: imgpack failed:"; cat pack.log; echo; continue
  fi
  "$build/programs/imgunpack" "$packed" "$unpacked" /TGA24 > unpack.log 2>&1 || true
  if [ ! -s "$unpacked" ] || grep -q ERROR unpack.log; then
    echo "$format: imgunpack failed:"; cat unpack.log; echo; continue
  fi
  bytes=$(stat -c %s "$packed")
  ratio=$(echo "scale=1; $source_bytes / $bytes" | bc)
  printf '%-6s %10d %7s:1 %12s %10s\n' "$format" "$bytes" "$ratio" "TGA24" \
    "$("$python" "$here/demo_picture.py" psnr SAMPLE.TGA "$unpacked")"
done
