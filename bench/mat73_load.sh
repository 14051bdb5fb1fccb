#!/usr/bin/env bash
# Loads a level 7.3 MAT-file of one 10M-element double column with the program's reader and with h5py
# in the same run, best of five each, in three rounds. Usage: bench/mat73_load.sh BUILD_DIR [ELEMENTS]
set -euo pipefail
build=${1:-build}
count=${2:-10000000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
file=$dir/column73.mat
"$build/bench/bench_files" --mat73 "$file" "$count"
# Three rounds, each program in turn, so that both meet the same load of a shared machine.
for round in 1 2 3; do
    echo "round $round"
    "$build/bench/bench_files" --mat "$file"
    /usr/bin/python3 - "$file" <<'PY'
import sys
import time
import h5py

best = float("inf")
for _ in range(5):
    start = time.perf_counter()
    with h5py.File(sys.argv[1], "r") as f:
        x = f["x"][()]
    best = min(best, time.perf_counter() - start)
print("h5py: read %.1f ms" % (best * 1000))
PY
done
