#!/usr/bin/env bash
# Builds the Debian package as `make package` does, unpacks it and checks its tree, its control
# fields, that everything in it tells the one version, and what lintian says of it.
# Usage: check-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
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
    usr/share/icons/hicolor/256x256/apps/org.velkora.Veldesk.png \
    usr/share/kio/servicemenus/org.velkora.Veldesk.desktop \
    usr/share/nemo/actions/velkora-verify.nemo_action \
    usr/share/nautilus-python/extensions/velkora.py \
    usr/share/velkora/file-manager/Thunar/uca.xml; do
    [ -e "$work/tree/$path" ] || fail "package lacks $path"
done
file "$work/tree/usr/lib/velkora/veldesk" | grep -q ", stripped" || fail "programs not stripped"

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = velkora ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
[ -n "$(field Version)" ] && [ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] ||
    fail "Version, Maintainer or Description missing"
for dependency in libc6 libstdc++6 libqt6widgets6 libqt6svg6; do
    field Depends | grep -q "$dependency" || fail "Depends lacks $dependency: $(field Depends)"
done
[ "$(field Suggests)" = python3-nautilus ] || fail "Suggests: $(field Suggests)"
for script in preinst postinst prerm postrm config; do
    [ ! -e "$work/control/$script" ] || fail "maintainer script $script"
done

echo "== one version: $version"
tree="$work/tree/usr"
told=("package $(field Version)")
for program in bin/veltool bin/veldesk bin/velkeys bin/velhelp; do
    told+=("$program $(QT_QPA_PLATFORM=offscreen "$tree/$program" --version | awk '{print $NF}' || true)")
done
for page in "$tree"/share/man/man1/*.1.gz; do
    # .TH NAME SECTION DATE SOURCE: the source is "Velkora VERSION".
    told+=("$(basename "$page") $(zcat "$page" | sed -n 's/^\.TH .*"Velkora \([^"]*\)".*/\1/p')")
done
for data in "$tree"/share/metainfo/*.xml; do
    told+=("$(basename "$data") $(grep -o -m1 '<release version="[^"]*"' "$data" | cut -d'"' -f2)")
done
told+=("changelog $(zcat "$tree/share/doc/velkora/changelog.gz" | sed -n '1s/^velkora (\(.*\)) .*/\1/p')")
for line in "${told[@]}"; do
    echo "$line"
    [ "${line##* }" = "$version" ] || fail "$line, not $version"
done

echo "== lintian $(basename "$package")"
lintian --fail-on error "$package" || fail "lintian reports errors"

[ "$failures" -eq 0 ] && echo "package OK"
exit "$failures"
