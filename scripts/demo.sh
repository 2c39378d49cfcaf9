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
printf '%-12s %10s %8s %12s %10s\n' options bytes ratio "decoded to" "PSNR dB"
n=0
# The three containers at the default quality, then two stronger presets.
for options in "/K" "/JFIF" "/JTIF" "/K /QS" "/K /SQT"; do
  n=$((n + 1))
  packed="SAMPLE$n.CMP"
  unpacked="BACK$n.TGA"
  # Both programs end a batch with status 18, whatever happened to the file.
  # shellcheck disable=SC2086
  "$build/programs/imgpack" SAMPLE.TGA "$packed" $options > pack.log 2>&1 || true
  if [ ! -s "$packed" ] || grep -q ERROR pack.log; then
    echo "$options: imgpack failed:"; cat pack.log; echo; continue
  fi
  "$build/programs/imgunpack" "$packed" "$unpacked" /TGA24 > unpack.log 2>&1 || true
  if [ ! -s "$unpacked" ] || grep -q ERROR unpack.log; then
    echo "$options: imgunpack failed:"; cat unpack.log; echo; continue
  fi
  bytes=$(stat -c %s "$packed")
  ratio=$(awk -v a="$source_bytes" -v b="$bytes" 'BEGIN { printf "%.1f", a / b }')
  printf '%-12s %10d %7s:1 %12s %10s\n' "$options" "$bytes" "$ratio" "TGA24" \
    "$("$python" "$here/demo_picture.py" psnr SAMPLE.TGA "$unpacked")"
done
