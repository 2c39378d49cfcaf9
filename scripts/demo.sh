#!/usr/bin/env bash
# The main job on a built-in sample. Until the programs are built, it runs what exists: the library's tests.
set -euo pipefail
build=$1
ctest --test-dir "$build" -j "$(nproc)" | tail -n 3
