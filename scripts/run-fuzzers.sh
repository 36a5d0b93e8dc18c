#!/usr/bin/env bash
# Runs every libFuzzer program of a build for the given seconds, seeded from fuzz/corpus/<name>/.
# Any sanitizer report fails the run, and its report is shown.
set -euo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
# The fuzz build makes every report fatal; this keeps a build made without that honest too.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
shopt -s nullglob
for fuzzer in "$build"/bin/fuzz_*; do
    name=$(basename "$fuzzer")
    name=${name#fuzz_}
    work="$build/corpus/$name"
    log="$build/fuzz-$name.log"
    mkdir -p "$work" "$root/fuzz/corpus/$name"
    echo "== fuzzing $name for ${seconds}s"
    status=0
    "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$build/" \
        "$work" "$root/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || grep -q -E "runtime error:|ERROR: [A-Za-z]+Sanitizer" "$log"; then
        tail -n 60 "$log" >&2
        echo "fuzzer $name failed (status $status); its output is in $log" >&2
        exit 1
    fi
    grep -E "^(Done|INFO: Seed)" "$log" | tail -n 1
done
