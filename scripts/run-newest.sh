#!/usr/bin/env bash
# Starts the workbench; before it exists, the newest program the build has.
set -euo pipefail
build=$1
for program in veldesk velkeys Help veltool; do
    if [ -x "$build/bin/$program" ]; then
        [ "$program" = veltool ] && exec "$build/bin/$program" --help
        exec "$build/bin/$program"
    fi
done
echo "No program is built yet; the library and its tests are in $build." >&2
