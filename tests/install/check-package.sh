#!/usr/bin/env bash
# Builds the Debian package as `make package` does, unpacks it and checks its tree, its control
# fields and what lintian says of it.
# Usage: check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null)
package=$(ls "$work"/out/velkora_*_*.deb)
dpkg-deb -x "$package" "$work/tree"
dpkg-deb -e "$package" "$work/control"

for path in usr/bin/veltool usr/bin/veldesk usr/bin/velkeys usr/lib/velkora/Help \
    usr/lib/velkora/veldesk usr/lib/velkora/velkeys usr/share/velkora/tutorial/index.htm \
    usr/share/applications/org.velkora.Veldesk.desktop usr/share/man/man1/veltool.1.gz \
    usr/share/metainfo/org.velkora.Velkeys.metainfo.xml usr/share/doc/velkora/copyright \
    usr/share/icons/hicolor/256x256/apps/org.velkora.Veldesk.png; do
    [ -e "$work/tree/$path" ] || fail "package lacks $path"
done
grep -q "^Exec=/usr/lib/velkora/Help$" "$work/tree/usr/share/applications/org.velkora.Help.desktop" ||
    fail "Help's entry does not name /usr/lib/velkora/Help"
file "$work/tree/usr/lib/velkora/veldesk" | grep -q ", stripped" || fail "programs not stripped"

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = velkora ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
[ -n "$(field Version)" ] && [ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] ||
    fail "Version, Maintainer or Description missing"
for dependency in libc6 libstdc++6 libqt6widgets6 libqt6svg6; do
    field Depends | grep -q "$dependency" || fail "Depends lacks $dependency: $(field Depends)"
done
for script in preinst postinst prerm postrm config; do
    [ ! -e "$work/control/$script" ] || fail "maintainer script $script"
done

echo "== lintian $(basename "$package")"
lintian --fail-on error "$package" || fail "lintian reports errors"

[ "$failures" -eq 0 ] && echo "package OK"
exit "$failures"
