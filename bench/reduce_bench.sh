#!/usr/bin/env bash
# Colour reduction to 256 colours: ours (plain and Floyd-Steinberg) against
# ImageMagick's convert -colors 256 on the same picture.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=$(bash "$here/sample_picture.sh")
/usr/bin/convert "$picture" -depth 8 "$work/in.ppm"
read -r w h < <(head -c 40 "$work/in.ppm" | sed -n 2p)
echo "picture: $(basename "$(dirname "$(dirname "$(dirname "$picture")")")") ${w}x${h}"

measure() {  # label, command...: prints seconds and peak KB
  local label=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
  read -r secs kb < "$work/time"
  printf '%-28s %7.2f s %9d KB' "$label" "$secs" "$kb"
  echo "$secs" > "$work/$label.secs"
}

# The picture lives in extended memory, as on a PC with enough of it.
export IMGPC_XMS_KB=131072
measure "imagemagick -colors 256" /usr/bin/convert "$work/in.ppm" -colors 256 "$work/im.ppm"
echo "   mean error $("$build/bench/reduce_tool" compare "$work/in.ppm" "$work/im.ppm")"
for method in 0 1; do
  label="ours method $method"
  measure "$label" "$build/bench/reduce_tool" reduce "$work/in.ppm" "$work/ours$method.ppm" "$method"
  ratio=$(awk -v a="$(cat "$work/$label.secs")" -v b="$(cat "$work/imagemagick -colors 256.secs")" 'BEGIN { printf "%.2f", a / b }')
  echo "   mean error $("$build/bench/reduce_tool" compare "$work/in.ppm" "$work/ours$method.ppm")   time ratio $ratio"
done
