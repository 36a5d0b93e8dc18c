#!/usr/bin/env bash
# Fails, naming each one, when a tracked C++ source is compiled by none of the given builds'
# compilation databases: the source lists name their files one by one, and a file left out of
# them would otherwise go unnoticed. Only folders the builds compile from are checked, as a
# folder none of them compiles belongs to another configuration (bench/, fuzz/, the windows).
# Usage: tests/build/check-sources-built.sh SOURCE-DIR BUILD-DIR...
# Exits 77 (skipped) outside a git checkout.
set -euo pipefail

source_dir=$(realpath "$1")
shift
git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 || exit 77

compiled=$(for build in "$@"; do
    sed -n 's|^ *"file": "\(.*\)",\{0,1\}$|\1|p' "$build/compile_commands.json"
done | sed -n "s|^$source_dir/||p" | sort -u)
[ -n "$compiled" ] || { echo "no compiled sources found in: $*"; exit 1; }
unlisted=$(git -C "$source_dir" ls-files '*.cpp' | awk -v compiled="$compiled" '
    function folder(path) { sub(/\/[^\/]*$/, "", path); return path }
    BEGIN {
        count = split(compiled, files, "\n")
        for (i = 1; i <= count; i++) { built[files[i]] = 1; folders[folder(files[i])] = 1 }
    }
    folder($0) in folders && !($0 in built) { print "not compiled by any build: " $0 }')
[ -z "$unlisted" ] || { echo "$unlisted"; exit 1; }
