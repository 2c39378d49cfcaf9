#!/usr/bin/env bash
# Prints the path of a large photographic picture (at least 10 megapixels),
# installing Debian's Plasma wallpapers when they are missing and we are root.
set -euo pipefail
pick() {
  local all
  all=$(ls /usr/share/wallpapers/*/contents/images/5120x2880.* 2>/dev/null || true)
  # SafeLanding when it is there: the picture the codec's figures were first measured on.
  { grep /SafeLanding/ <<<"$all" || true; echo "$all"; } | grep -m 1 . || true
}
picture=$(pick)
if [ -z "$picture" ] && [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends plasma-workspace-wallpapers >/dev/null
  picture=$(pick)
fi
[ -n "$picture" ] || { echo "no large sample picture: apt-get install plasma-workspace-wallpapers" >&2; exit 1; }
echo "$picture"
