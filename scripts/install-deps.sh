#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs: the project's one list
# of packages. Without arguments, what the build, the test suite and the
# tools need; each named group adds what one further job needs:
#   packaging      scripts/package.sh: the .deb, the Windows installer, the manual
#   package-tests  scripts/test-package.sh: the packages' whole life
#   real-hosts     scripts/test-real-hosts.sh: Ardour, ffmpeg, lv2apply, lv2file
#   peers          bench/compare_peers.sh, compare_instances.sh: the other vibratos in ffmpeg
# Usage: scripts/install-deps.sh [group...]
set -euo pipefail

packages=(
    # toolchain
    g++ cmake ninja-build pkg-config ccache patch
    # the framework and what Debian's build of it links against
    juce-modules-source lv2-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libflac-dev libvorbis-dev libogg-dev
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev strace
    xvfb xauth
    # the Standalone's desktop-scale test: a settings daemon, xprop and xwininfo
    xsettingsd x11-utils
    # the keyboard tests: keys typed through the X server (XTEST), and a
    # window manager that activates the Standalone's window as a desktop does
    libxtst-dev openbox
    # the LV2 host-level suite: lilv to load the bundle, lv2_validate's checker
    liblilv-dev sordi
    # sanitizer and fuzzing builds (scripts/sanitize.sh, fuzz.sh, tsan.sh)
    clang libclang-rt-14-dev
    # the Windows x64 module and its tests under Wine (scripts/build-windows.sh, test-windows.sh)
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev dpkg-dev wine64
    # the format check (scripts/check-format.sh)
    clang-format
    # the musicians' manual as HTML (scripts/build-manual.sh)
    pandoc
    # signed Windows binaries (scripts/sign-windows.sh) and the packaging tests' throwaway certificate
    osslsigncode openssl
)

for group in "$@"; do
    case "$group" in
        packaging) packages+=(lintian help2man nsis zip) ;;
        package-tests) packages+=(lilv-utils man-db nsis unzip) ;;
        real-hosts) packages+=(ardour ffmpeg lilv-utils lv2file python3 gdb) ;;
        peers) packages+=(ffmpeg tap-plugins time) ;;
        *) echo "install-deps.sh: no package group '$group' (packaging, package-tests, real-hosts, peers)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "All the packages asked for are installed."
    exit 0
fi

source "$(dirname "$0")/lib/common.sh"

echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
