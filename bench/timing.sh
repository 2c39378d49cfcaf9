# Shared by the benchmark scripts (sourced, not run).
# measure key label runs command...: runs the command `runs` times (its
# standard output to $work/key.out), prints the best wall time and the
# largest peak memory, and keeps the time as $work/key.secs. Runs of a tenth
# of a second are noisy on a shared machine; the best of several is steady.
measure() {
  local key=$1 label=$2 runs=$3; shift 3
  local best="" peak=0 start end secs kb
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    # The batch programs end with status 18; time then notes it on a line of its own.
    /usr/bin/time -f "%M" -o "$work/time" "$@" > "$work/$key.out" || true
    end=$(date +%s%N)
    secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    kb=$(tail -n 1 "$work/time")
    if [ -z "$best" ] || awk -v a="$secs" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$secs; fi
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  printf '%-32s %7.3f s %9d KB peak' "$label" "$best" "$peak"
  echo "$best" > "$work/$key.secs"
}

# ratio key_a key_b: the time of a over the time of b.
ratio() { awk -v a="$(cat "$work/$1.secs")" -v b="$(cat "$work/$2.secs")" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
