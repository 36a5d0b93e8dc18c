#!/usr/bin/env bash
# Whole-process timings of veltool's age format beside the age command on one large file:
#   <name>: ours <x> s, reference <y> s, ratio <y/x>
# and the peak resident size of each. Best of AGE_BENCH_RUNS runs (default 3) on
# AGE_BENCH_MIB MiB (default 512) of random bytes, kept in /dev/shm where it exists so that the
# disk does not set the pace.
# Usage: bench/age-vs-reference.sh [path/to/veltool]
set -euo pipefail

veltool=$(realpath "${1:-build-bench/bin/veltool}")
mib=${AGE_BENCH_MIB:-512}
runs=${AGE_BENCH_RUNS:-3}
command -v age >/dev/null || { echo "age is not installed (scripts/install-deps.sh)" >&2; exit 1; }
parent=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && parent=/dev/shm
work=$(mktemp -d -p "$parent")
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/commands.sh
source "$(dirname "$0")/commands.sh"

# Seconds, peak resident KiB and processor seconds (user + system) of the best of the runs;
# the peak is the largest seen. On a busy machine the processor time is the steadier figure.
best_of_runs() {
    local best="" peak=0 cpu="" seconds kib user system
    for _ in $(seq "$runs"); do
        rm -f "$work/out"
        /usr/bin/time -f "%e %M %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
            { cat "$work/stderr" >&2; exit 1; }
        read -r seconds kib user system <"$work/time"
        if [ -z "$best" ] || less_than "$seconds" "$best"; then
            best=$seconds
            cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
        fi
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    echo "$best $peak $cpu"
}

# compare NAME OUR-COMMAND... :: REFERENCE-COMMAND...
compare() {
    local name=$1 ours reference ours_s ours_kib ours_cpu ref_s ref_kib ref_cpu
    shift
    split_commands "$@"
    read -r ours_s ours_kib ours_cpu < <(best_of_runs "${ours[@]}")
    read -r ref_s ref_kib ref_cpu < <(best_of_runs "${reference[@]}")
    awk -v name="$name" -v ours="$ours_s" -v ref="$ref_s" 'BEGIN {
        printf "%s: ours %s s, reference %s s, ratio %.2f\n", name, ours, ref,
            ref / (ours > 0.01 ? ours : 0.01)
    }'
    echo "$name: peak resident size ours $((ours_kib / 1024)) MiB, reference $((ref_kib / 1024)) MiB"
    echo "$name: processor time ours $ours_cpu s, reference $ref_cpu s"
}

head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/data"
"$veltool" age-keygen -o "$work/key.txt" 2>/dev/null
recipient=$("$veltool" age-keygen -y "$work/key.txt")
age -r "$recipient" -o "$work/data.age" "$work/data"

echo "veltool's age format against the age command on a $mib MiB file in $parent, best of $runs runs"
compare "age-encrypt-file" \
    "$veltool" encrypt -m age -r "$recipient" -o "$work/out" "$work/data" :: \
    age -r "$recipient" -o "$work/out" "$work/data"
compare "age-decrypt-file" \
    "$veltool" decrypt -m age -i "$work/key.txt" -o "$work/out" "$work/data.age" :: \
    age -d -i "$work/key.txt" -o "$work/out" "$work/data.age"
