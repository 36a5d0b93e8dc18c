#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the GUI need, when any is missing; given
# package names, those instead (`make screenshots-file-managers` asks for dolphin and nemo).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libssl-dev libgmp-dev libcli11-dev libxxhash-dev libzxcvbn-dev libsodium-dev libssh-dev
    libgpgme-dev
    clang clang-format clang-tidy
    xvfb xauth imagemagick
    time
    desktop-file-utils appstream groff-base man-db librsvg2-bin dpkg-dev fakeroot file
    lintian strace shared-mime-info zsh fish xdotool age xxhash diceware python3-zxcvbn openssl
    gnupg gpgv minisign signify-openbsd debian-archive-keyring
)

# Prints those of the named packages that are not installed, from one dpkg-query for them all.
missing_packages() {
    local -A installed=()
    local name state
    while read -r name state; do
        if [ "$state" = installed ]; then installed[$name]=1; fi
    done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null || true)
    for name in "$@"; do
        [ -n "${installed[$name]:-}" ] || echo "$name"
    done
}

# The fuzzers and sanitizers need the runtime of the clang that is installed, whatever its
# version; known only once clang is.
clang_runtime() {
    echo "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
}

named=$#
if [ "$named" -gt 0 ]; then
    packages=("$@")
elif command -v clang >/dev/null; then
    packages+=("$(clang_runtime)")
fi
mapfile -t missing < <(missing_packages "${packages[@]}")
# Everything present: no apt-get, and no sudo to ask a password for.
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
[ "$named" -gt 0 ] && exit 0
mapfile -t missing < <(missing_packages "$(clang_runtime)")
[ ${#missing[@]} -eq 0 ] || $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
