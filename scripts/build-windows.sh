#!/usr/bin/env bash
# Cross-builds the Windows x64 VST3 module (and the Standalone program) with
# Debian's mingw-w64 and prints where they are. Installs the Debian packages it needs when they are missing.
#
# Debian's JUCE links the system's zlib, libpng and libjpeg instead of its own
# copies. Debian ships zlib for mingw-w64 but not the other two, so they are
# built once, statically, from Debian's own source packages into a cache folder
# and reused by later runs; so is Google Benchmark, for the benchmark programs.
#
# Usage: scripts/build-windows.sh [build-dir] [deps-cache-dir] [extra targets...]
#        (defaults: build-win, build-win-deps; the module is always built)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=$(realpath -m "${1:-build-win}")
deps=$(realpath -m "${2:-build-win-deps}")
shift $(( $# < 2 ? $# : 2 ))
extra_targets=("$@")

toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
jobs=${VELTRANO_JOBS:-2}

source scripts/lib/common.sh

# The mingw-w64 toolchain is in the project's one list of packages.
scripts/install-deps.sh

# --- the libraries for Windows, from Debian's source packages -----------------

prefix=$deps/prefix
source_packages=(libpng1.6 libjpeg-turbo benchmark)
# The marker holds what the cache was built from, so a cache made from a
# shorter list (or an older one, whose marker is empty) is built again.
marker=$prefix/.complete
marker_text="sources: ${source_packages[*]}"

fetch_sources() {
    # A private apt configuration whose source entries mirror the machine's
    # own binary entries, so that the archive in use is the one apt already
    # trusts and nothing about it is written into the project.
    local apt=$deps/apt
    rm -rf "$apt" "$deps/src"
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$deps/src"

    : > "$apt/sources.list"
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$apt/sources.list"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt/sources.list.d/$(basename "$f")"
    done

    local options=(
        -o "Dir::Etc::SourceList=$apt/sources.list"
        -o "Dir::Etc::SourceParts=$apt/sources.list.d"
        -o "Dir::State::Lists=$apt/lists"
        -o "Dir::Cache=$apt/cache"
    )
    "${as_root[@]}" apt-get "${options[@]}" update

    # Newest version first; an archive that lost a file of one version (it
    # happens to security updates) falls back to the next.
    local package version fetched
    for package in "${source_packages[@]}"; do
        fetched=
        for version in $(apt-cache "${options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
            if (cd "$deps/src" && apt-get "${options[@]}" source "$package=$version"); then
                fetched=yes
                break
            fi
            find "$deps/src" -mindepth 1 -maxdepth 1 -name "${package}_*" -delete
        done
        [ -n "$fetched" ] || { echo "could not fetch the source of $package" >&2; exit 1; }
    done
}

cmake_windows() {
    local name=$1
    shift
    local src
    src=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n 1)
    [ -n "$src" ] || { echo "no unpacked source for $name" >&2; exit 1; }
    cmake -S "$src" -B "$deps/build-$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
        "$@"
    cmake --build "$deps/build-$name" -j"$jobs"
    cmake --install "$deps/build-$name"
}

if [ "$(cat "$marker" 2>/dev/null)" != "$marker_text" ]; then
    started=$SECONDS
    fetch_sources
    # From scratch: the old build folders' caches may name another place.
    rm -rf "$prefix" "$deps"/build-*
    mingw_zlib=(
        -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
        -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a
    )
    cmake_windows libpng1.6 "${mingw_zlib[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    # No SIMD: it would need nasm, and JUCE only decodes the odd embedded image.
    cmake_windows libjpeg-turbo \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    # JUCE's JPEG code reads the library's private declarations, which Debian's
    # libjpeg-dev installs as well.
    cp "$deps"/src/libjpeg-turbo-*/jpegint.h "$prefix/include/"
    # The library only: its own tests would need GoogleTest built for Windows.
    # Debian's patches stop it asking git for its version; 0.0.0 means "take
    # the project's".
    cmake_windows benchmark -DGIT_VERSION=0.0.0 \
        -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
        -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_INSTALL_DOCS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
        -DBENCHMARK_ENABLE_LIBPFM=OFF
    echo "$marker_text" > "$marker"
    echo "Windows libraries built in $((SECONDS - started)) s into $prefix"
fi

# --- the plug-in ------------------------------------------------------------

cmake --preset windows -B "$build" -DVELTRANO_WIN_DEPS_PREFIX="$prefix"
cmake --build "$build" -j"$jobs" --target Veltrano_VST3 Veltrano_Standalone "${extra_targets[@]}"

module=$(find "$build" -path '*/Veltrano.vst3/Contents/x86_64-win/Veltrano.vst3' -type f | head -n 1)
[ -n "$module" ] || { echo "the module was not built" >&2; exit 1; }
echo "Windows VST3 module: $module"
echo "Windows Standalone:  $(find "$build" -path '*/Standalone/Veltrano.exe' -type f | head -n 1)"
