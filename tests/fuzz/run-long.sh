#!/usr/bin/env bash
# Runs every fuzz target for longer than the test suite does (default one
# hour each, all at once) in the fuzz build that scripts/run-tests.sh makes,
# going on from the inputs found by earlier runs.
# Usage: bash tests/fuzz/run-long.sh [seconds per target]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-3600}
fuzz="$here/build-fuzz"
if [ ! -f "$fuzz/CMakeCache.txt" ]; then
    echo "No fuzz build: run scripts/run-tests.sh first." >&2
    exit 1
fi
cmake --build "$fuzz" --target korvel_fuzzers -j"$(nproc)"
"$fuzz/tests/fuzz/korvel_fuzz_seeds" "$fuzz/fuzz-seeds" "$here"
pids=()
for fuzzer in "$fuzz"/tests/fuzz/fuzz_*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    sh "$here/tests/fuzz/run-fuzzer.sh" "$fuzzer" "$fuzz/fuzz/$name" "$fuzz/fuzz-seeds/$name" \
        "$seconds" &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
exit $failed
