#!/usr/bin/env bash
# Run under xvfb-run: starts the installed veldesk through its link in bin/, then, once its
# window is shown (focus cannot go to a window not yet mapped), its key manager (Alt+M) and its
# tutorial (Alt+T), tracing which programs start and what they open.
# Usage: start-from-menu.sh PREFIX TRACE
set -euo pipefail
prefix=$1 trace=$2
strace -f -e trace=execve,openat -o "$trace" "$prefix/bin/veldesk" >/dev/null 2>&1 &
window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Velkora Deluxe Edition$" | head -1)
xdotool windowfocus --sync "$window"
xdotool key alt+m
sleep 1
xdotool key alt+t
sleep 3
