# shellcheck shell=bash
# Pieces the whole-process benchmark scripts share; sourced, not run.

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
