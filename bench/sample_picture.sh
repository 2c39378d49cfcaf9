#!/usr/bin/env bash
# Prints the path of a large photographic picture (at least 10 megapixels),
# installing Debian's Plasma wallpapers when they are missing and we are root.
set -euo pipefail
pick() { ls /usr/share/wallpapers/*/contents/images/5120x2880.* 2>/dev/null | head -n 1; }
picture=$(pick || true)
if [ -z "$picture" ] && [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends plasma-workspace-wallpapers >/dev/null
  picture=$(pick || true)
fi
[ -n "$picture" ] || { echo "no large sample picture: apt-get install plasma-workspace-wallpapers" >&2; exit 1; }
echo "$picture"
