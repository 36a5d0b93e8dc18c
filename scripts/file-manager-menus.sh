#!/usr/bin/env bash
# Inside a display: opens each file manager on FOLDER, opens the context menu of each file of
# interest and saves a screenshot of the screen to OUTPUT_DIR. Run by
# file-manager-screenshots.sh.
set -euo pipefail

folder=$1
out=$2

# Waits until a window whose class matches appears; prints its id.
wait_for_window() {
    local class=$1 id
    for _ in $(seq 60); do
        id=$(xdotool search --onlyvisible --class "$class" 2>/dev/null | tail -1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.5
    done
    echo "no $class window appeared" >&2
    return 1
}

# The context menu of the selected file, opened with the keyboard (no window manager runs, so
# the window is focused directly), photographed without the empty screen around it. `submenu`
# is the key that opens Velkora's submenu, if the menu has one.
shoot_menu() {
    local window=$1 shot=$2 submenu=${3:-}
    xdotool windowfocus --sync "$window"
    xdotool key --window "$window" Menu
    sleep 2
    if [ -n "$submenu" ]; then
        xdotool key "$submenu"
        sleep 1
    fi
    import -window root -trim +repage "$shot"
    xdotool key Escape Escape
    sleep 0.5
}

# Starts a file manager on a file, photographs the file's menu, ends it.
photograph() {
    local class=$1 shot=$2 submenu=$3
    shift 3
    "$@" >/dev/null 2>&1 &
    local pid=$!
    local window
    window=$(wait_for_window "$class")
    sleep 4 # the folder's icons and the actions are read after the window shows
    shoot_menu "$window" "$shot" "$submenu"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

for file in letter.txt.age SHA256SUMS; do
    # Dolphin puts the actions in a Velkora submenu, which V opens.
    photograph dolphin "$out/dolphin-$file.png" v dolphin --new-window --select "$folder/$file"
    # Nemo lists them in the menu itself; given a file, it opens its folder with it selected.
    photograph nemo "$out/nemo-$file.png" "" nemo --no-desktop "$folder/$file"
done
ls "$out"
