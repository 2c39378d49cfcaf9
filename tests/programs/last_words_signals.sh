#!/usr/bin/env bash
# IMGMENU without a presenter (IMGPC_SCREEN=none), its standard output a
# pipe: SIGTERM, SIGHUP or SIGINT while it waits for a choice still leaves
# the menu screen's rows on the pipe, and the signal ends the program.
set -euo pipefail
set -m  # each program runs as a job of its own, so SIGINT is not ignored in it
menu=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for signal in TERM HUP INT; do
  mkfifo "$work/keys" "$work/pipe"
  cat "$work/pipe" >"$work/out" &
  reader=$!
  rm -rf "$work/frames"
  (cd "$work" && IMGPC_SCREEN=none IMGPC_FRAMES=frames exec "$menu" <keys >pipe) &
  program=$!
  exec 3>"$work/keys"  # a keyboard that stays open and never types
  for _ in $(seq 100); do [ -f "$work/frames/0001.txt" ] && break; sleep 0.1; done  # the menu waits for a choice
  kill "-$signal" "$program"
  status=0
  wait "$program" || status=$?
  wait "$reader"
  exec 3>&-
  rm "$work/keys" "$work/pipe"
  rows=$(grep -c "^[ 0-9][0-9]- " "$work/out" || true)
  echo "SIG$signal: status $status, $rows menu rows on the pipe, then: $(tail -n 1 "$work/out")"
  [ "$(kill -l $((status - 128)))" = "$signal" ]
  [ "$rows" -eq 24 ]
  [ "$(tail -n 1 "$work/out")" = "Enter your selection, or 100 to exit:" ]
done
