# Shared by the benchmark scripts (sourced, not run), after $here is set.
#
# $work: the script's scratch directory, removed when it ends; $runs: how
# many times each of a pair runs (BENCH_RUNS, 11 unless set).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=${BENCH_RUNS:-11}

# sample_ppm: the large sample picture as $work/in.ppm; sets w and h to its
# size and picture_name to the picture's.
sample_ppm() {
  local picture
  picture=$(bash "$here/sample_picture.sh")
  /usr/bin/convert "$picture" -depth 8 "$work/in.ppm"
  read -r w h < <(head -c 40 "$work/in.ppm" | sed -n 2p)
  picture_name=$(basename "$(dirname "$(dirname "$(dirname "$picture")")")")
}

# machine_line: one line of the picture, the processors and their load.
machine_line() {
  echo "picture: $picture_name ${w}x${h}; $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg); medians of $runs alternating runs"
}

# paired key_a 'command a' key_b 'command b' runs cores: runs the two
# commands alternately, `runs` times each, pinned to the processors `cores`
# (a taskset list, or "all" for none), standard output to $work/key.out.
# Keeps each one's median wall time as $work/key.secs and its largest peak
# memory (KB) as $work/key.kb. Runs of a tenth of a second on a shared machine
# are noisy: alternating the two and taking medians keeps the ratio steady.
paired() {
  local a=$1 cmd_a=$2 b=$3 cmd_b=$4 runs=$5 cores=$6
  local key
  for key in "$a" "$b"; do : > "$work/$key.times"; echo 0 > "$work/$key.kb"; done
  for ((i = 0; i < runs; i++)); do
    timed "$a" "$cmd_a" "$cores"
    timed "$b" "$cmd_b" "$cores"
  done
  for key in "$a" "$b"; do sort -n "$work/$key.times" | awk '{ t[NR] = $1 } END { printf "%.3f\n", t[int((NR + 1) / 2)] }' > "$work/$key.secs"; done
}

# timed key 'command' cores: one run, its wall time appended to $work/key.times.
# The command is words (settings first), run without a shell, whose memory
# would count as the program's.
timed() {
  local key=$1 cmd=$2 cores=$3 pin=() words start end kb
  [ "$cores" != all ] && pin=(taskset -c "$cores")
  read -ra words <<< "$cmd"
  start=$(date +%s%N)
  # The batch programs end with status 18; time then notes it on a line of its own.
  "${pin[@]}" /usr/bin/time -f "%M" -o "$work/time" env "${words[@]}" > "$work/$key.out" 2>&1 || true
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }' >> "$work/$key.times"
  kb=$(tail -n 1 "$work/time")
  [ "$kb" -gt "$(cat "$work/$key.kb")" ] && echo "$kb" > "$work/$key.kb"
  true
}

# measure key label runs command...: runs the command `runs` times (its
# standard output to $work/key.out), prints the best wall time and the
# largest peak memory, and keeps the time as $work/key.secs.
measure() {
  local key=$1 label=$2 runs=$3; shift 3
  local best="" peak=0 start end secs kb
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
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

# row 'label' key_ours key_peer: one line of the table.
row() {
  printf '%-34s %7.3f s %7.3f s %6s %8d KB %8d KB\n' "$1" "$(cat "$work/$2.secs")" "$(cat "$work/$3.secs")" \
    "$(ratio "$2" "$3")" "$(cat "$work/$2.kb")" "$(cat "$work/$3.kb")"
}

header() { printf '%-34s %9s %9s %6s %11s %11s\n' "$1" ours peer ratio "ours peak" "peer peak"; }

# A processor for the one-core runs: the least busy one now, by the load
# figures of /proc/stat over a tenth of a second, past processor 0 (which
# takes most interrupts) when there are others.
quiet_core() {
  local a b
  a=$(grep '^cpu[0-9]' /proc/stat)
  sleep 0.1
  b=$(grep '^cpu[0-9]' /proc/stat)
  paste <(echo "$a") <(echo "$b") | awk '{ n = NF / 2; busy = ($(n + 2) + $(n + 4)) - ($2 + $4); id = substr($1, 4) }
    id == 0 { zero = 1; next } !found || busy < best { best = busy; core = id; found = 1 }
    END { print found ? core : 0 }'
}
