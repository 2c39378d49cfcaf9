#!/usr/bin/env bash
# Checks the Debian packages the build and the tests need; installs the missing ones as root.
set -euo pipefail
packages=(g++ cmake ninja-build make libgtest-dev libbenchmark-dev clang clang-format libclang-rt-14-dev
          imagemagick netpbm libtiff-tools giflib-tools libjpeg-turbo-progs python3-pil
          zlib1g-dev libpng-dev libsdl2-dev console-data xvfb x11-utils tmux)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "deps: missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
