#!/usr/bin/env bash
# Tests the Windows x64 VST3 module under Wine: builds it and its test
# programs (scripts/build-windows.sh) and the Linux programs it is held
# against, then runs ctest in the Windows build (tests/windows/CMakeLists.txt):
#  1. the module file: its three exports and their ordinals, only Windows
#     system DLLs among its imports, its version resource and manifest;
#  2. the host-level suite under Wine on a private virtual display: it reads
#     the version resource and manifest back, and embeds the editor in a
#     Win32 window, whose pictures at content scales 1, 1.5 and 2 it compares
#     with the Linux editor's (taken first, of the same state and of
#     neighbouring ones, by which it reads each text box), and sees it
#     repaint after host and mouse changes, also where DXGI is missing; the
#     Standalone started with no audio driver at 96 and 144 DPI, looked at
#     and closed; the AVX2 kernels chosen where the CPU has AVX2 and giving
#     the narrow kernels' bits; the editor's UI Automation providers asked
#     what a screen reader would read; the instance benchmark;
#  3. a fixed host session run against the Windows module and against the
#     Linux module, whose outputs (audio, state bytes, value texts) must be
#     identical.
# Wine runs in a prefix inside the Windows build folder. Extra arguments go to
# ctest (say -R Standalone).
#
# Usage: scripts/test-windows.sh [linux-build-dir] [windows-build-dir] [deps-cache-dir] [ctest arguments...]
#        (defaults: build, build-win, build-win-deps). The Linux build folder is
#        configured with the release preset when needed.
set -euo pipefail
cd "$(dirname "$0")/.."

linux_build=$(realpath -m "${1:-build}")
build=$(realpath -m "${2:-build-win}")
deps=$(realpath -m "${3:-build-win-deps}")
shift $(( $# < 3 ? $# : 3 ))

scripts/build-windows.sh "$build" "$deps" Vst3HostTests Vst3ScenarioDump VeltranoInstanceBench WindowsStandaloneTests \
    WideFrameTests EditorUiaTests
cmake "$build" -DVELTRANO_LINUX_BUILD="$linux_build" > /dev/null

[ -f "$linux_build/CMakeCache.txt" ] || cmake --preset release -B "$linux_build"
cmake --build "$linux_build" -j"${VELTRANO_JOBS:-2}" --target Vst3HostTests Vst3ScenarioDump VeltranoFactoryPresets

ctest --test-dir "$build" --output-on-failure "$@"
