#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the GUI need, when any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libssl-dev libgmp-dev libcli11-dev
    clang clang-format clang-tidy
    xvfb xauth imagemagick
    time
    desktop-file-utils appstream groff-base man-db librsvg2-bin dpkg-dev fakeroot file
    lintian strace shared-mime-info zsh fish xdotool age
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0
install_packages() {
    echo "Installing: $*"
    [ $updated -eq 1 ] || $sudo apt-get update -qq
    updated=1
    $sudo apt-get install -y -qq --no-install-recommends "$@"
}
[ ${#missing[@]} -eq 0 ] || install_packages "${missing[@]}"

# The fuzzers and sanitizers need the runtime of the clang that is installed, whatever its version.
clang_major=$(clang -dumpversion | cut -d. -f1)
runtime="libclang-rt-${clang_major}-dev"
dpkg-query -W -f='${Status}' "$runtime" 2>/dev/null | grep -q "install ok installed" || install_packages "$runtime"
