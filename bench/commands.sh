# shellcheck shell=bash disable=SC2154
# Pieces the whole-process benchmark scripts share; sourced, not run. The sourcing script sets
# work (a scratch folder) and runs (how many runs of each command), and may define
# before_each_run (say, to remove an output the commands would refuse to replace).

# True when the first number is below the second (the seconds carry decimals).
less_than() {
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'
}

# Splits "OUR-COMMAND... :: REFERENCE-COMMAND..." into the caller's arrays ours and reference.
# shellcheck disable=SC2034
split_commands() {
    ours=()
    while [ "$1" != "::" ]; do
        ours+=("$1")
        shift
    done
    shift
    reference=("$@")
}

# Appends "seconds peak-KiB user system" of one run of a command to a file. GNU time starts
# the command from a fresh small process, so the peak is the command's own; its elapsed time
# has hundredths only, too coarse for commands of a tenth of a second, so the seconds are the
# wall clock's around it (its own start is the same for every command). A command that fails
# stops the script: its time would mean nothing.
run_once() {
    local into=$1 started ended
    shift
    if declare -F before_each_run >/dev/null; then
        before_each_run
    fi
    # Microseconds, whatever the locale's decimal sign; no subshell between the two readings.
    started=${EPOCHREALTIME//[!0-9]/}
    if ! /usr/bin/time -f "%M %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/stderr"; then
        cat "$work/stderr" >&2
        echo "failed: $*" >&2
        exit 1
    fi
    ended=${EPOCHREALTIME//[!0-9]/}
    printf '%d.%06d %s\n' $(((ended - started) / 1000000)) $(((ended - started) % 1000000)) \
        "$(cat "$work/time")" >>"$into"
}

# The figures of a file of runs: the best seconds, the worst, the processor time (user +
# system) of the best run and the largest peak in KiB.
summary() {
    awk '{
        if (NR == 1 || $1 < best) { best = $1; cpu = $3 + $4 }
        if (NR == 1 || $1 > worst) worst = $1
        if ($2 > peak) peak = $2
    } END { printf "%.3f %.3f %.2f %d\n", best, worst, cpu, peak }' "$1"
}

# compare NAME OUR-COMMAND... :: REFERENCE-COMMAND...
# Runs ours and the reference in turn, runs times each, so that a busy spell of the machine
# falls on both, and prints from the best run of each:
#   NAME: ours X s, reference Y s, ratio R
# then the spread (best to worst), the peak resident size and the processor time.
compare() {
    local name=$1 ours reference
    shift
    split_commands "$@"
    : >"$work/ours.runs"
    : >"$work/reference.runs"
    for _ in $(seq "$runs"); do
        run_once "$work/ours.runs" "${ours[@]}"
        run_once "$work/reference.runs" "${reference[@]}"
    done
    read -r ours_s ours_worst ours_cpu ours_kib < <(summary "$work/ours.runs")
    read -r ref_s ref_worst ref_cpu ref_kib < <(summary "$work/reference.runs")
    awk -v name="$name" -v ours="$ours_s" -v ref="$ref_s" 'BEGIN {
        printf "%s: ours %.3f s, reference %.3f s, ratio %.2f\n", name, ours, ref,
            ref / (ours > 0.001 ? ours : 0.001)
    }'
    echo "$name: spread ours $ours_s-$ours_worst s, reference $ref_s-$ref_worst s"
    echo "$name: peak resident size ours $((ours_kib / 1024)) MiB, reference $((ref_kib / 1024)) MiB"
    echo "$name: processor time ours $ours_cpu s, reference $ref_cpu s"
}
