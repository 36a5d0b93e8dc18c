#!/usr/bin/env bash
# Whole-process timings of veltool's age format beside the age command on one large file:
#   <name>: ours <x> s, reference <y> s, ratio <y/x>
# with the spread, peak resident size and processor time of each: the best of AGE_BENCH_RUNS
# runs (default 5) of ours and age in turn, on AGE_BENCH_MIB MiB (default 512) of random bytes
# kept in /dev/shm where it exists so that the disk does not set the pace. Then ours alone on a
# file of AGE_BENCH_LARGE_GIB GiB (default 4; 0 skips it), whose peak resident size shows that
# the memory stays constant however large the file.
# Usage: bench/age-vs-reference.sh [path/to/veltool]
set -euo pipefail

veltool=$(realpath "${1:-build-bench/bin/veltool}")
mib=${AGE_BENCH_MIB:-512}
runs=${AGE_BENCH_RUNS:-5}
large_gib=${AGE_BENCH_LARGE_GIB:-4}
command -v age >/dev/null || { echo "age is not installed (scripts/install-deps.sh)" >&2; exit 1; }
parent=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && parent=/dev/shm
work=$(mktemp -d -p "$parent")
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/commands.sh
source "$(dirname "$0")/commands.sh"

# veltool keeps an existing output unless forced, age replaces it: both start from none.
before_each_run() {
    rm -f "$work/out"
}

head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/data"
"$veltool" age-keygen -o "$work/key.txt" 2>/dev/null
recipient=$("$veltool" age-keygen -y "$work/key.txt")
age -r "$recipient" -o "$work/data.age" "$work/data"

echo "veltool's age format against the age command on a $mib MiB file in $parent," \
    "best of $runs interleaved runs, $(nproc) processors"
compare "age-encrypt-file" \
    "$veltool" encrypt -m age -r "$recipient" -o "$work/out" "$work/data" :: \
    age -r "$recipient" -o "$work/out" "$work/data"
compare "age-decrypt-file" \
    "$veltool" decrypt -m age -i "$work/key.txt" -o "$work/out" "$work/data.age" :: \
    age -d -i "$work/key.txt" -o "$work/out" "$work/data.age"
rm -f "$work/data" "$work/data.age" "$work/out"
[ "$large_gib" -gt 0 ] || exit 0

# A file without data blocks reads as zeros at no cost, so only our work and the output count.
truncate -s "${large_gib}G" "$work/large"
peak_mib() {
    : >"$work/large.run"
    run_once "$work/large.run" "$@"
    awk '{ printf "%d", $2 / 1024 }' "$work/large.run"
}
encrypt_mib=$(peak_mib "$veltool" encrypt -m age -r "$recipient" -o "$work/large.age" "$work/large")
rm -f "$work/large"
# Decrypted to standard output (thrown away), so that the folder holds one large file at a time.
decrypt_mib=$(peak_mib "$veltool" decrypt -m age -i "$work/key.txt" -o - "$work/large.age")
echo "age-large-file: peak resident size ours $encrypt_mib MiB encrypting, $decrypt_mib MiB" \
    "decrypting a $large_gib GiB file"
