#!/usr/bin/env bash
# Installs into a temporary DESTDIR and checks the tree as a desktop sees it: every file in
# place, nothing pointing back into the build tree, desktop entries, file types, AppStream data
# and manual pages valid, the installed windows finding the tutorial and each other; then
# installs under another prefix, moves that tree and starts the programs from where it went.
# Usage: check-install.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >/dev/null
prefix="$root/usr"

expected=(
    bin/veltool bin/veldesk bin/velkeys bin/velhelp
    lib/velkora/veldesk lib/velkora/velkeys lib/velkora/Help
    share/velkora/tutorial/index.htm
    share/applications/org.velkora.Veldesk.desktop
    share/applications/org.velkora.Velkeys.desktop
    share/applications/org.velkora.Help.desktop
    share/metainfo/org.velkora.Veldesk.metainfo.xml
    share/metainfo/org.velkora.Velkeys.metainfo.xml
    share/mime/packages/org.velkora.Velkora.xml
    share/man/man1/veltool.1.gz share/man/man1/veldesk.1.gz
    share/man/man1/velkeys.1.gz share/man/man1/Help.1.gz share/man/man1/velhelp.1.gz
    share/bash-completion/completions/veltool
    share/zsh/vendor-completions/_veltool
    share/fish/vendor_completions.d/veltool.fish
    share/doc/velkora/copyright
    share/kio/servicemenus/org.velkora.Veldesk.desktop
    share/kio/servicemenus/org.velkora.Veldesk.EncryptedFiles.desktop
    share/kio/servicemenus/org.velkora.Veldesk.LegacyFiles.desktop
    share/kio/servicemenus/org.velkora.Veldesk.ChecksumLists.desktop
    share/nautilus-python/extensions/velkora.py
    share/velkora/file-manager/Thunar/uca.xml share/velkora/file-manager/Thunar/README
)
for action in encrypt decrypt hash verify move-to-age; do
    expected+=("share/nemo/actions/velkora-$action.nemo_action")
done
for id in org.velkora.Veldesk org.velkora.Velkeys; do
    expected+=("share/icons/hicolor/scalable/apps/$id.svg")
    for size in 16 32 48 64 128 256; do
        png="share/icons/hicolor/${size}x${size}/apps/$id.png"
        expected+=("$png")
        file "$prefix/$png" | grep -q "PNG image data, $size x $size" || fail "$png is no $size px PNG"
    done
done
for path in "${expected[@]}"; do
    [ -e "$prefix/$path" ] || fail "missing $path"
done
[ ! -e "$prefix/bin/Help" ] || fail "Help is on the command path"
for link in veldesk:veldesk velkeys:velkeys velhelp:Help; do
    [ "$(readlink "$prefix/bin/${link%:*}")" = "../lib/velkora/${link#*:}" ] ||
        fail "bin/${link%:*} is no relative link to ${link#*:}"
done

if grep -rl --binary-files=text "$build" "$root"; then
    fail "installed files name the build tree $build"
fi

echo "== desktop-file-validate"
desktop-file-validate "$prefix"/share/applications/*.desktop || fail "desktop-file-validate"
workbench_entry="$prefix/share/applications/org.velkora.Veldesk.desktop"
for keyword in age SHA-2 SHA-256 "checksum list" SHA256SUMS verification; do
    grep "^Keywords=" "$workbench_entry" | tr ';=' '\n\n' | grep -qx -- "$keyword" ||
        fail "the workbench entry lacks the keyword $keyword"
done
for type in application/x-age-encrypted text/x-checksum-list; do
    grep "^MimeType=" "$workbench_entry" | tr ';=' '\n\n' | grep -qx "$type" ||
        fail "the workbench entry does not open $type"
done
echo "== file-manager actions"
# KDE's service menus are of type Service, whose MimeType and Actions keys the validator knows
# only for applications: those two complaints are the format, any other is ours.
for menu in "$prefix"/share/kio/servicemenus/*.desktop; do
    complaints=$(desktop-file-validate "$menu" |
        grep -Ev 'key "(MimeType|Actions)" is present in group "Desktop Entry", but the type is "Service"' || true)
    [ -z "$complaints" ] || fail "$complaints"
done
/usr/bin/python3 "$(dirname "$0")/check-file-manager-actions.py" "$prefix" || fail "file-manager actions"
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net --explain "$prefix"/share/metainfo/*.xml || fail "appstreamcli"
appstreamcli validate --no-net "$prefix"/share/metainfo/*.xml 2>&1 | grep -E "^ *[EW]:" &&
    fail "appstreamcli reports errors or warnings"
workbench_data="$prefix/share/metainfo/org.velkora.Veldesk.metainfo.xml"
description=$(sed -n '/<description>/,/<\/description>/p' "$workbench_data" | head -n 40 | tr -s ' \n' ' ')
for phrase in "age format" SHA-256 SHA-512 SHA-2 "Checksum lists" SHA256SUMS verified; do
    grep -q -- "$phrase" <<<"$description" || fail "the AppStream description lacks $phrase"
done
for type in application/x-age-encrypted text/x-checksum-list; do
    grep -q "<mediatype>$type</mediatype>" "$workbench_data" || fail "AppStream does not provide $type"
done
echo "== update-mime-database"
update-mime-database "$prefix/share/mime"
globs="$prefix/share/mime/globs2"
for glob in "application/x-velkora-encrypted:*.vdc" "application/x-velkora-private-key:*.rpr10" \
    "application/x-age-encrypted:*.age" "text/x-checksum-list:*.sha256" \
    "text/x-checksum-list:*.sha512" text/x-checksum-list:SHA256SUMS:cs \
    text/x-checksum-list:SHA512SUMS:cs text/x-checksum-list:SHA1SUMS:cs \
    text/x-checksum-list:MD5SUMS:cs "application/x-minisign-signature:*.minisig"; do
    grep -qxF "50:$glob" "$globs" || fail "file type not registered: $glob"
done
# The compiled magic, byte for byte: age's version line at the start, or the armor's begin line
# within its first 65 bytes.
printf 'MIME-Magic\0\n[60:application/x-age-encrypted]\n>0=\0\026age-encryption.org/v1\n\n>0=\0"%s+65\n' \
    -----BEGIN\ AGE\ ENCRYPTED\ FILE----- | cmp -s - "$prefix/share/mime/magic" ||
    fail "age magic: $(od -c "$prefix/share/mime/magic")"
echo "== groff -ww -z"
for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
workbench_manual=$(zcat "$prefix/share/man/man1/veldesk.1.gz" | tr -s ' \n' ' ')
for phrase in "age files" SHA-256 SHA-512 SHA-2 "checksum list" SHA256SUMS verifies; do
    grep -q -- "$phrase" <<<"$workbench_manual" || fail "veldesk.1 lacks $phrase"
done
# Every command veltool lists has its section in the manual and completes in every shell.
commands=$("$prefix/bin/veltool" --help | sed -n '/^Subcommands:/,$p' | awk '/^  [a-z]/ {print $1}')
[ -n "$commands" ] || fail "veltool --help lists no commands"
manual=$(zcat "$prefix/share/man/man1/veltool.1.gz" | sed 's/\\-/-/g')
for command in $commands; do
    grep -q "^\.SS $command\b" <<<"$manual" || fail "veltool.1 lacks $command"
    completed=$(bash -c "source '$prefix/share/bash-completion/completions/veltool'
        COMP_WORDS=(veltool $command); COMP_CWORD=1; _veltool; printf '%s\n' \"\${COMPREPLY[@]}\"")
    grep -qx -- "$command" <<<"$completed" || fail "bash completion lacks $command"
    grep -q "'$command:" "$prefix/share/zsh/vendor-completions/_veltool" ||
        fail "zsh completion lacks $command"
    grep -q "__fish_use_subcommand -a $command " "$prefix/share/fish/vendor_completions.d/veltool.fish" ||
        fail "fish completion lacks $command"
done

echo "== completions"
bash -c "source '$prefix/share/bash-completion/completions/veltool'
    COMP_WORDS=(veltool encrypt -m D); COMP_CWORD=3; _veltool
    printf '%s\n' \"\${COMPREPLY[@]}\"" >"$root/bash-methods"
grep -qx "DES" "$root/bash-methods" && grep -qx 'DES (CBC)' "$root/bash-methods" ||
    fail "bash completion of methods: $(cat "$root/bash-methods")"
bash -c "source '$prefix/share/bash-completion/completions/veltool'
    COMP_WORDS=(veltool gen); COMP_CWORD=1; _veltool; echo \${COMPREPLY[*]}" |
    grep -qx genkey || fail "bash completion of commands"
fish_sizes=$(fish -c "source '$prefix/share/fish/vendor_completions.d/veltool.fish'
    complete -C 'veltool genkey --size '" | cut -f1 | tr '\n' ' ')
[ "$fish_sizes" = "128 256 512 768 1024 " ] || fail "fish completion of key sizes: $fish_sizes"
zsh -n "$prefix/share/zsh/vendor-completions/_veltool" || fail "zsh completion"

echo "== the installed windows"
for window in veldesk velkeys; do
    # No display to be had: Qt would abort if the program started it.
    headless=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
    "${headless[@]}" "$prefix/bin/$window" --version >"$root/version" || fail "$window --version"
    grep -q "^$window [0-9]" "$root/version" || fail "$window --version: $(cat "$root/version")"
    "${headless[@]}" "$prefix/bin/$window" --help >"$root/help" || fail "$window --help"
    grep -q "^Usage: $window " "$root/help" || fail "$window --help: $(cat "$root/help")"
    status=0
    "${headless[@]}" "$prefix/bin/$window" --no-such-option 2>"$root/usage" || status=$?
    [ "$status" = 2 ] && grep -q "^Usage: $window" "$root/usage" || fail "$window usage error: $status"
done
# Started offscreen from an empty folder through a link, as veldesk and velkeys are started from
# bin/, Help takes the folder of its resolved executable and opens the installed tutorial; the
# programs look for each other in that same folder.
cd "$root"
ln -s "$prefix/lib/velkora/Help" "$root/Help-link"
QT_QPA_PLATFORM=offscreen timeout 8 strace -f -e trace=openat -o "$root/help.trace" \
    "$root/Help-link" >/dev/null 2>&1 || true
grep -q "openat(.*\"$prefix/share/velkora/tutorial/index.htm\"" "$root/help.trace" ||
    fail "Help did not open the installed tutorial"
# veldesk, started through its link, starts velkeys and Help from lib/velkora/ by its menus.
env -u QT_QPA_PLATFORM timeout 90 xvfb-run -a "$(dirname "$0")/start-from-menu.sh" "$prefix" \
    "$root/menu.trace" || fail "veldesk under xvfb-run"
for program in velkeys Help; do
    grep -q "execve(\"$prefix/lib/velkora/$program\"" "$root/menu.trace" ||
        fail "veldesk did not start the installed $program"
done
grep -q "openat(.*\"$prefix/share/velkora/tutorial/index.htm\"" "$root/menu.trace" ||
    fail "Help started by veldesk did not open the installed tutorial"
resolved=$(dirname "$(readlink -f "$prefix/bin/veldesk")")
[ "$resolved" = "$prefix/lib/velkora" ] || fail "bin/veldesk resolves to $resolved"
[ -x "$resolved/velkeys" ] && [ -x "$resolved/Help" ] || fail "velkeys and Help are not beside veldesk"

echo "== every program's version"
for program in bin/veltool bin/veldesk bin/velkeys lib/velkora/Help; do
    name=$(basename "$program")
    shown=$(QT_QPA_PLATFORM=offscreen "$prefix/$program" --version) || fail "$name --version"
    [ "$shown" = "$name $version" ] || fail "$name --version: $shown"
done

echo "== the manual pages' FILES under the prefix installed to"
# Paths in the FILES sections, their hyphens unescaped.
manual_files() { zcat "$1" | sed -n '/^\.SH FILES/,/^\.SH/s/^\.I //p' | sed 's/\\-/-/g'; }
for page in veldesk velkeys Help; do
    named=$(manual_files "$prefix/share/man/man1/$page.1.gz")
    [ -n "$named" ] || fail "$page.1 names no files"
    for path in $named; do
        [[ "$path" == /usr/* ]] && [ -e "$prefix${path#/usr}" ] || fail "$page.1 names $path"
    done
done
# A prefix of another shape, with a hyphen the page must keep a hyphen-minus.
first="$root/opt/velkora-first"
cmake --install "$build" --prefix "$first" >/dev/null
for page in veldesk velkeys Help; do
    named=$(manual_files "$first/share/man/man1/$page.1.gz")
    [ -n "$named" ] || fail "$page.1 under $first names no files"
    for path in $named; do
        [[ "$path" == "$first"/* ]] && [ -e "$path" ] || fail "$page.1 under $first names $path"
    done
done

echo "== the installed tree moved as a whole"
moved="$root/moved/velkora"
mkdir -p "$(dirname "$moved")"
mv "$first" "$moved"
# Nothing but the manual pages, whose FILES sections tell where it was installed, names the prefix.
if grep -rl --binary-files=text --exclude='*.1.gz' "$first" "$moved"; then
    fail "installed files name the prefix they were installed to"
fi
for program in bin/veltool bin/veldesk bin/velkeys bin/velhelp; do
    shown=$(QT_QPA_PLATFORM=offscreen "$moved/$program" --version) || fail "moved $program --version"
    [ "$shown" = "$(basename "$(readlink -f "$moved/$program")") $version" ] ||
        fail "moved $program --version: $shown"
done
# The desktop starts each entry's programs by name, from the moved bin/ on its path.
for entry in "$moved"/share/applications/*.desktop; do
    for key in Exec TryExec; do
        command=$(sed -n "s/^$key=\([^ ]*\).*/\1/p" "$entry")
        [ -z "$command" ] || [ "$(PATH="$moved/bin" command -v "$command")" = "$moved/bin/$command" ] ||
            fail "$(basename "$entry"): $key=$command is not started from the moved bin/"
    done
done
(cd "$root" && QT_QPA_PLATFORM=offscreen timeout 8 strace -f -e trace=openat \
    -o "$root/moved-help.trace" "$moved/bin/velhelp" >/dev/null 2>&1) || true
grep -q "openat(.*\"$moved/share/velkora/tutorial/index.htm\"" "$root/moved-help.trace" ||
    fail "velhelp in the moved tree did not open the moved tutorial"

echo "== a prefix that is not writable"
# Root may write anywhere but /proc.
locked="$root/locked"
mkdir "$locked" && chmod 555 "$locked"
[ "$(id -u)" -ne 0 ] || locked=/proc/velkora-install
touch "$root/before"
if cmake --install "$build" --prefix "$locked/usr" >"$root/locked.log" 2>&1; then
    fail "installing into $locked succeeded"
fi
grep -Eq "file (INSTALL )?cannot" "$root/locked.log" || fail "no install tool message: $(cat "$root/locked.log")"
changed=$(find "$build" -maxdepth 1 -newer "$root/before" -type f)
[ -z "$changed" ] || fail "a failed install changed the build tree: $changed"

[ "$failures" -eq 0 ] && echo "installed tree OK"
exit "$failures"
