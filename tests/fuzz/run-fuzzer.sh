#!/bin/sh
# Runs one fuzz target for a bounded time on its seeds and reports what it
# reached. Usage: run-fuzzer.sh <fuzzer> <work folder> <seed folder> <seconds>
#
# New inputs go into <work folder>/corpus (kept between runs, so a longer run
# goes on from where the last one stopped); an input that breaks a check or
# a sanitizer is kept as <work folder>/crash-... and fails the run.
set -u
fuzzer=$1 work=$2 seeds=$3 seconds=$4
name=$(basename "$fuzzer")
mkdir -p "$work/corpus"
rm -f "$work"/crash-* "$work"/leak-* "$work"/oom-* "$work"/timeout-* "$work"/slow-unit-*
# A library's own leaks that a target cannot avoid are listed beside it. Qt
# is built without frame pointers, so matching its frames takes the slow
# unwinder.
supp="$(dirname "$0")/$name.supp"
if [ -f "$supp" ]; then
  export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
fi
"$fuzzer" "$work/corpus" "$seeds" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
  -print_final_stats=1 -artifact_prefix="$work/" >"$work/log" 2>&1
rc=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
printf '%s: %s executions in %s s, exit %s\n' "$name" "${runs:-?}" "$seconds" "$rc" | tee "$work/summary"
if [ "$rc" -ne 0 ]; then
  tail -n 60 "$work/log"
fi
exit "$rc"
