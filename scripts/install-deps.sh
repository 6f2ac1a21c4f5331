#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the tools need:
# the project's one list of packages. Packages named on the command line
# (a benchmark's peers, say) are installed along with it.
# Usage: scripts/install-deps.sh [package...]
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
    googletest libgtest-dev libgmock-dev libbenchmark-dev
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
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "All the packages asked for are installed."
    exit 0
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
