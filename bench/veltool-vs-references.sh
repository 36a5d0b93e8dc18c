#!/usr/bin/env bash
# Whole-process timings of veltool beside the standard tools on one large file, in one run:
#   <name>: ours <x> s, reference <y> s, ratio <y/x>
# A ratio of 1 means as fast as the reference; below 1, slower. Each figure is the best of
# VELTOOL_BENCH_RUNS runs (default 5) of ours and the reference in turn, with their spread; the
# file is VELTOOL_BENCH_MIB MiB (default 512) of random bytes, read once beforehand so that every
# command finds it in the page cache. The encrypting commands replace their output on each run,
# as openssl enc does. VELTOOL_BENCH_ONLY, an extended regular expression, runs only the
# comparisons whose names it matches (and makes only the files they need), e.g. VELTOOL_BENCH_ONLY='blake2b|xxh128|hash-tree'.
# Usage: bench/veltool-vs-references.sh [path/to/veltool]
set -euo pipefail

veltool=$(realpath "${1:-build-bench/bin/veltool}")
mib=${VELTOOL_BENCH_MIB:-512}
runs=${VELTOOL_BENCH_RUNS:-5}
only=${VELTOOL_BENCH_ONLY:-.}
work=$(mktemp -d)
# The signed 1 GiB file lives in memory, as its figure is about the work, not the disk.
shm=""
trap 'rm -rf "$work" ${shm:+"$shm"}' EXIT
# shellcheck source=bench/commands.sh
source "$(dirname "$0")/commands.sh"

# True when any of the named comparisons is to run.
wanted() {
    local name
    for name in "$@"; do
        [[ $name =~ $only ]] && return 0
    done
    return 1
}

# Only the comparisons VELTOOL_BENCH_ONLY names.
compare_wanted() {
    wanted "$1" || return 0
    compare "$@"
}

one_file=("hash md5" "hash sha1" "encrypt aes (ECB, raw key)" "encrypt des (ECB, raw key)"
    "hash sha256" "hash blake2b" "hash xxh128")
many_files=("hash-many md5" "check-many sha256" "hash-tree sha256" "verify-download")
if wanted "${one_file[@]}"; then
    head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/data"
    cat "$work/data" >/dev/null
    echo "veltool against the standard tools on a $mib MiB file, best of $runs interleaved runs"
fi
aes_key=000102030405060708090A0B0C0D0E0F
des_key=133457799BBCDFF1

compare_wanted "hash md5" "$veltool" hash -a md5 "$work/data" :: md5sum "$work/data"
compare_wanted "hash sha1" "$veltool" hash -a sha1 "$work/data" :: sha1sum "$work/data"
compare_wanted "encrypt aes (ECB, raw key)" \
    "$veltool" encrypt --force -m aes --key "$aes_key" -o "$work/ours.vri" "$work/data" :: \
    openssl enc -aes-128-ecb -K "$aes_key" -in "$work/data" -out "$work/reference.aes"
compare_wanted "encrypt des (ECB, raw key)" \
    "$veltool" encrypt --force -m des --key "$des_key" -o "$work/ours.vd" "$work/data" :: \
    openssl enc -des-ecb -provider legacy -provider default -K "$des_key" \
    -in "$work/data" -out "$work/reference.des"

# Checksums: one large file, then many files hashed side by side and a list of them checked.
compare_wanted "hash sha256" "$veltool" hash -a sha256 "$work/data" :: sha256sum "$work/data"
compare_wanted "hash blake2b" "$veltool" hash -a blake2b "$work/data" :: b2sum "$work/data"
compare_wanted "hash xxh128" "$veltool" hash -a xxh128 "$work/data" :: xxhsum -H2 "$work/data"
rm -f "$work/data" "$work"/ours.* "$work"/reference.*

# A minisign key pair without a passphrase, for the signature comparisons.
if wanted "sign-verify-file" "verify-download"; then
    minisign -G -W -p "$work/minisign.pub" -s "$work/minisign.key" >/dev/null
fi

# A prehashed minisign signature on 1 GiB checked, against minisign -Vm.
if wanted "sign-verify-file"; then
    shm=$(mktemp -d /dev/shm/veltool-bench-XXXXXX)
    head -c $((1024 * 1024 * 1024)) /dev/urandom >"$shm/data"
    minisign -S -s "$work/minisign.key" -m "$shm/data" >/dev/null
    compare "sign-verify-file" "$veltool" verify -p "$work/minisign.pub" "$shm/data" :: \
        minisign -Vm "$shm/data" -p "$work/minisign.pub"
    rm -rf "$shm"
    shm=""
fi
wanted "${many_files[@]}" || exit 0
count=${VELTOOL_BENCH_FILES:-2000}
mkdir "$work/many"
# Sizes spread evenly on a log scale from 64 KiB to 4 MiB.
awk -v count="$count" 'BEGIN {
    for (i = 0; i < count; i++)
        printf "%04d %d\n", i, int(64 * 1024 * 64 ^ (i / (count > 1 ? count - 1 : 1)))
}' | while read -r index size; do
    head -c "$size" /dev/urandom >"$work/many/file$index.bin"
done
cat "$work"/many/* >/dev/null
echo "$count files of 64 KiB to 4 MiB ($(du -sm "$work/many" | cut -f1) MiB), $(nproc) processors"
compare_wanted "hash-many md5" "$veltool" hash -a md5 "$work"/many/* :: md5sum "$work"/many/*
sha256sum "$work"/many/* >"$work/SHA256SUMS"
compare_wanted "check-many sha256" "$veltool" hash --check "$work/SHA256SUMS" :: \
    sha256sum -c "$work/SHA256SUMS"
# The same files found under their folder, named and ordered alike by both.
# shellcheck disable=SC2016 # the reference shell expands its own argument
compare_wanted "hash-tree sha256" "$veltool" hash -a sha256 -r "$work/many" :: \
    sh -c 'find "$1" -type f | LC_ALL=C sort | xargs -d "\n" sha256sum' sh "$work/many"

# A download verified in one step: the list's signature, then its files. The reference checks
# a detached OpenPGP signature with gpgv (a key made in a private GnuPG home), then runs
# sha256sum -c; ours checks the list's minisign signature.
if wanted "verify-download"; then
    export GNUPGHOME="$work/gnupg"
    mkdir -m 700 "$GNUPGHOME"
    gpg --batch --quiet --passphrase '' --quick-gen-key "Bench <bench@example.com>" ed25519 sign \
        never
    gpg --batch --quiet --detach-sign -o "$work/SHA256SUMS.gpg" "$work/SHA256SUMS"
    gpg --batch --quiet --export >"$work/signer.gpg"
    minisign -S -s "$work/minisign.key" -m "$work/SHA256SUMS" >/dev/null
    # shellcheck disable=SC2016 # the reference shell expands its own arguments
    compare "verify-download" \
        "$veltool" hash --check "$work/SHA256SUMS" --signed-by "$work/minisign.pub" :: \
        sh -c 'gpgv --keyring "$1" "$2.gpg" "$2" 2>/dev/null && sha256sum -c "$2"' sh \
        "$work/signer.gpg" "$work/SHA256SUMS"
fi
