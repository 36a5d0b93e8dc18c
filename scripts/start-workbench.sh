#!/usr/bin/env bash
# Starts the workbench. A build made without the windows has only veltool: show its help then.
set -euo pipefail
build=$1
if [ -x "$build/bin/veldesk" ]; then
    exec "$build/bin/veldesk"
fi
if [ -x "$build/bin/veltool" ]; then
    exec "$build/bin/veltool" --help
fi
echo "No program is built yet; the library and its tests are in $build." >&2
exit 1
