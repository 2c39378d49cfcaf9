#!/usr/bin/env bash
# Runs every benchmark script with the benchmark build directory.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
shopt -s nullglob
for script in "$here"/*_bench.sh; do
  echo "== $(basename "$script" .sh)"
  bash "$script" "$build"
done
if [ -x "$build/bench/micro_benchmarks" ]; then
  echo "== micro benchmarks"
  "$build/bench/micro_benchmarks"
fi
