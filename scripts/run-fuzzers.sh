#!/usr/bin/env bash
# Runs every libFuzzer program of a build for the given seconds, seeded from fuzz/corpus/<name>/.
set -euo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
for fuzzer in "$build"/bin/fuzz_*; do
    name=$(basename "$fuzzer")
    name=${name#fuzz_}
    work="$build/corpus/$name"
    mkdir -p "$work" "$root/fuzz/corpus/$name"
    echo "== fuzzing $name for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$build/" \
        "$work" "$root/fuzz/corpus/$name" 2>&1 | grep -E "^(Done|==|INFO: Seed)" | tail -n 1
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzzer $name failed" >&2; exit 1; }
done
