#!/usr/bin/env bash
# Colour reduction to 256 colours: ours (plain and Floyd-Steinberg) against
# ImageMagick's convert -colors 256 on the same picture.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
sample_ppm
echo "picture: $picture_name ${w}x${h}"

# The picture lives in extended memory, as on a PC with enough of it.
export IMGPC_XMS_KB=131072
measure im "imagemagick -colors 256" 1 /usr/bin/convert "$work/in.ppm" -colors 256 "$work/im.ppm"
echo "   mean error $("$build/bench/reduce_tool" compare "$work/in.ppm" "$work/im.ppm")"
for method in 0 1; do
  measure "ours$method" "ours method $method" 1 "$build/bench/reduce_tool" reduce "$work/in.ppm" "$work/ours$method.ppm" "$method"
  echo "   mean error $("$build/bench/reduce_tool" compare "$work/in.ppm" "$work/ours$method.ppm")   time ratio $(ratio "ours$method" im)"
done
