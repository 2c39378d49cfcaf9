#!/usr/bin/env bash
# Runs the unit tests once more as one process, in a shuffled order: a test
# that leaves state behind for another, or needs another to have run first,
# fails here though each passes alone under ctest. A seed repeats an order.
set -euo pipefail
build=$1
seed=${2:-$(( $(od -An -N2 -tu2 /dev/urandom) + 1 ))}
echo "== unit tests as one process, shuffled, seed $seed"
echo "   this order again: make test SHUFFLE_SEED=$seed"
echo "   or: IMGPC_SCREEN=none $build/tests/unit_tests --gtest_shuffle --gtest_random_seed=$seed"
IMGPC_SCREEN=none "$build/tests/unit_tests" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1
