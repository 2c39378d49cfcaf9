#!/usr/bin/env bash
# Runs every benchmark script with the benchmark build directory.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
shopt -s nullglob
# The scripts time their runs with GNU time.
if [ ! -x /usr/bin/time ]; then
  if [ "$(id -u)" -eq 0 ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
  else echo "bench: run: sudo apt-get install -y time" >&2; exit 1; fi
fi
for script in "$here"/*_bench.sh; do
  echo "== $(basename "$script" .sh)"
  bash "$script" "$build"
done
if [ -x "$build/bench/micro_benchmarks" ]; then
  echo "== micro benchmarks"
  "$build/bench/micro_benchmarks"
fi
