#!/usr/bin/env bash
# Runs every built fuzz target for a bounded time, seeded from the shared corpus.
# With a run count the search is repeatable (fixed seed, fixed runs), so a
# test run passes or fails the same way on every machine; without one it
# explores afresh each time. Each target runs with a temporary directory of
# its own (TMPDIR and TMP), which must be empty when it ends.
set -euo pipefail
build=$1; seconds=$2; runs=${3:-}
limits=(-max_total_time="$seconds")
[ -n "$runs" ] && limits+=(-seed=1 -runs="$runs")
corpus_root="$(cd "$(dirname "$0")/.." && pwd)/../shared/corpus"
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then echo "no fuzz targets yet"; exit 0; fi
for t in "${targets[@]}"; do
  [ -f "$t" ] && [ -x "$t" ] || continue  # not the corpus folders beside the targets
  name=$(basename "$t")
  work="$build/fuzz/$name.corpus"
  [ -n "$runs" ] && rm -rf "$work"  # a repeatable run starts from the seeds alone
  mkdir -p "$work"
  seeds=()
  [ -d "$corpus_root" ] && seeds+=("$corpus_root")
  scratch=$(mktemp -d "$build/fuzz/$name.tmp.XXXXXX")
  echo "-- $name"
  TMPDIR="$scratch" TMP="$scratch" ASAN_OPTIONS=detect_leaks=1 "$t" "${limits[@]}" -rss_limit_mb=2048 -timeout=60 \
    -print_final_stats=0 "$work" "${seeds[@]}" >"$work.log" 2>&1 || { tail -40 "$work.log"; exit 1; }
  left=$(ls -A "$scratch")
  if [ -n "$left" ]; then echo "$name left behind in its temporary directory: $left"; exit 1; fi
  rmdir "$scratch"
done
echo "fuzz: all targets ran clean"
