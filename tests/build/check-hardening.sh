#!/usr/bin/env bash
# Reads built programs as checksec does and fails unless each is a position-independent
# executable with full RELRO and a stack protector. Programs named after --fortified must also
# call fortified libc functions (Help makes no call the compiler can fortify).
set -euo pipefail
status=0
fortified=0
fail() { echo "$1: $2"; status=1; }
for argument in "$@"; do
    if [ "$argument" = --fortified ]; then fortified=1; continue; fi
    program=$argument
    readelf -h "$program" | grep -q 'Type:[[:space:]]*DYN' || fail "$program" "not PIE"
    readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "$program" "no RELRO segment"
    readelf -dW "$program" | grep -Eq 'FLAGS.*(BIND_NOW|NOW)' || fail "$program" "RELRO not full (no BIND_NOW)"
    symbols=$(readelf -W --dyn-syms "$program")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program" "no stack protector"
    if [ $fortified -eq 1 ]; then
        grep -Eq '__[a-z_]+_chk(@|$| )' <<<"$(grep -v __stack_chk <<<"$symbols")" ||
            fail "$program" "no _FORTIFY_SOURCE calls"
    fi
done
[ $status -eq 0 ] && echo "all hardened: $*"
exit $status
