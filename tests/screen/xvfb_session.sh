# Sourced by the checks of the window: a display of their own.

# xvfb_start WIDTHxHEIGHT: a scratch directory $work and an Xvfb display of
# that size as $DISPLAY, both gone when the script ends. Without Xvfb the
# check is skipped (77).
xvfb_start() {
  command -v Xvfb >/dev/null || exit 77
  work=$(mktemp -d)
  xvfb_pid=
  trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$work/display")
}
