#!/usr/bin/env bash
# Runs every built fuzz target for a bounded time, seeded from the shared corpus.
set -euo pipefail
build=$1; seconds=$2
corpus_root="$(cd "$(dirname "$0")/.." && pwd)/../shared/corpus"
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then echo "no fuzz targets yet"; exit 0; fi
for t in "${targets[@]}"; do
  [ -f "$t" ] && [ -x "$t" ] || continue  # not the corpus folders beside the targets
  name=$(basename "$t")
  work="$build/fuzz/$name.corpus"
  mkdir -p "$work"
  seeds=()
  [ -d "$corpus_root" ] && seeds+=("$corpus_root")
  echo "-- $name"
  ASAN_OPTIONS=detect_leaks=1 "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=0 "$work" "${seeds[@]}" >"$work.log" 2>&1 || { tail -40 "$work.log"; exit 1; }
done
echo "fuzz: all targets ran clean"
