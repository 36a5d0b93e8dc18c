#!/usr/bin/env bash
# Screenshots of Dolphin's and Nemo's context menus with Velkora's actions installed, each file
# manager run under Xvfb on a folder holding an age file and a checksum list.
# Usage: file-manager-screenshots.sh BUILD_DIR OUTPUT_DIR
set -euo pipefail

build=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
update-mime-database "$prefix/share/mime" >/dev/null

folder=$work/files
mkdir -p "$folder"
printf 'age-encryption.org/v1\n-> scrypt c2FsdA 10\nAAAA\n--- AAAA\n' >"$folder/letter.txt.age"
(cd "$folder" && printf 'a letter\n' >letter.txt && sha256sum letter.txt >SHA256SUMS)

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime
export XDG_DATA_DIRS=$prefix/share:/usr/local/share:/usr/share
export PATH=$prefix/bin:$PATH
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
    "$(dirname "$0")/file-manager-menus.sh" "$folder" "$out"
