#!/usr/bin/env bash
# Tests the Windows x64 VST3 module under Wine:
#  1. the module file: its three exports and their ordinals, and only Windows
#     system DLLs among its imports;
#  2. the host-level suite (tests/host/vst3), cross-built and run with wine64
#     on a private virtual display: it reads the version resource and manifest
#     back, and embeds the editor in a Win32 window, whose pictures at content
#     scales 1, 1.5 and 2 it compares with the Linux editor's (taken here
#     first, of the same state and of neighbouring ones, by which it reads
#     each text box), and sees it repaint after host and mouse changes, also
#     where DXGI is missing; then the Standalone program is started with no audio driver,
#     looked at and closed (tests/host/standalone), and the engine's wide
#     kernels' suite checks that the AVX2 kernels are chosen where the CPU
#     has AVX2 and give the narrow kernels' bits, and the editor's UI
#     Automation providers are asked what a screen reader would read;
#  3. a fixed host session run against the Windows module and against the
#     Linux module, whose outputs (audio, state bytes, value texts) must be
#     identical.
# Wine runs in a prefix inside the build folder; its server is stopped at the
# end whatever happens. Exits non-zero on any failure.
#
# Usage: scripts/test-windows.sh [linux-build-dir] [windows-build-dir] [deps-cache-dir]
#        (defaults: build, build-win, build-win-deps). The Linux build folder is
#        configured when needed and its host suite and session program built.
set -euo pipefail
cd "$(dirname "$0")/.."

linux_build=$(realpath -m "${1:-build}")
build=$(realpath -m "${2:-build-win}")
deps=$(realpath -m "${3:-build-win-deps}")
jobs=${VELTRANO_JOBS:-2}

scripts/build-windows.sh "$build" "$deps" Vst3HostTests Vst3ScenarioDump VeltranoInstanceBench WindowsStandaloneTests \
    WideFrameTests EditorUiaTests

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# --- the module file ------------------------------------------------------------

module=$(find "$build" -path '*/Veltrano.vst3/Contents/x86_64-win/Veltrano.vst3' -type f | head -n 1)
objdump=x86_64-w64-mingw32-objdump
headers=$build/module-headers.txt
"$objdump" -p "$module" > "$headers"

# The export table as "ordinal name" pairs. objdump numbers the entries from 0
# (ordinal minus the ordinal base, which must be 1).
exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
               table && NF == 0 { table = 0 }
               table { gsub(/[][]/, " "); print $1 + 1, $2 }' "$headers" | sort -n)
expected_exports=$'1 ExitDll\n2 GetPluginFactory\n3 InitDll'
[ "$exports" = "$expected_exports" ] || fail "exports are not ExitDll @1, GetPluginFactory @2, InitDll @3: $(echo $exports)"
grep -Eq '^Ordinal Base[[:space:]]+1$' "$headers" || fail "the ordinal base is not 1"
grep -Eq '^Name[[:space:]]+[0-9a-f]+ Veltrano\.vst3$' "$headers" || fail "the export directory does not name the module Veltrano.vst3"

# Imports: only DLLs that every Windows installation has.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|imm32|shlwapi|version|winmm|ws2_32|wsock32|wininet|rpcrt4|dxgi|d2d1|dwrite|opengl32|msvcrt|crypt32|iphlpapi|setupapi|winhttp|netapi32|dwmapi|uxtheme)\.dll$'
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$headers" | tr 'A-Z' 'a-z' | sort -u)
foreign=$(grep -Ev "$system_dlls" <<< "$imports" || true)
[ -z "$foreign" ] || fail "the module imports DLLs Windows does not ship: $(echo $foreign)"

echo "Exports: $(echo $exports)"
echo "Imports: $(echo $imports)"
# The version resource and manifest as the resource compiler reads them back;
# the suite below checks them through the Windows API.
x86_64-w64-mingw32-windres -i "$module" -O rc -o "$build/module-resources.rc"
tr -d '\0' < "$build/module-resources.rc" | sed -n '/VERSIONINFO/,/^END/p'

# --- Wine ----------------------------------------------------------------------

export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
# No audio driver: the Standalone must cope with a machine without a device.
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv=d"
export WINEARCH=win64
unset DISPLAY
# A lingering wineserver keeps pipes open: always stop it, and keep Wine's
# own output in files.
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
logs=$build/wine-logs
mkdir -p "$logs"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot -i > "$logs/wineboot.log" 2>&1 || { cat "$logs/wineboot.log"; fail "wineboot failed"; }
    # wineboot returns before the prefix's services have finished setting it
    # up; a program started meanwhile may find no desktop to attach a window to.
    "$wineserver" -w
fi

# The Linux editor's pictures, which the Windows suite compares its own with,
# with the host's texts for each.
captures=$build/editor-captures
rm -rf "$captures"
mkdir -p "$captures"
linux_tests=$linux_build/tests/host/vst3/Vst3HostTests
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
    cmake --preset release -B "$linux_build"
fi
cmake --build "$linux_build" -j"$jobs" --target Vst3HostTests Vst3ScenarioDump VeltranoFactoryPresets
VELTRANO_EDITOR_CAPTURES=$captures scripts/with-display.sh "$linux_tests" --gtest_filter=EditorScale.TheViewGrowsWithTheHostsContentScale \
    > "$logs/linux-editor-captures.log" 2>&1 || { cat "$logs/linux-editor-captures.log"; fail "the Linux editor could not be captured"; }

# A Windows program with windows, on its own virtual display; Wine's own
# processes on that display end with it.
on_display() {
    local status=0
    # A server still lingering after a program run without a display would
    # take this program too, and give its windows no display to appear on.
    "$wineserver" -k > /dev/null 2>&1 || true
    scripts/with-display.sh sh -c '"$@"; status=$?; "$0" -k; exit $status' "$wineserver" timeout 600 "$wine" "$@" || status=$?
    return $status
}

tests_exe=$build/tests/host/vst3/Vst3HostTests.exe
# The factory presets are written by the Linux module at build time (the
# cross build cannot run its own); the Windows module must load them alike.
presets=$linux_build/presets/vst3
if VELTRANO_EDITOR_CAPTURES="Z:$captures" VELTRANO_VST3_PRESETS="Z:$presets" on_display "$tests_exe" > "$logs/Vst3HostTests.log" 2>&1; then
    grep -E '^\[  PASSED  \]|^\[  SKIPPED \]|^scale|^  [A-Z/a-z ]+ reads|^  controls|^the [A-Za-z]+ dial showed' "$logs/Vst3HostTests.log" || true
else
    cat "$logs/Vst3HostTests.log"
    fail "the host-level suite failed under Wine"
fi

# A system where DXGI gives no factory (Wine told to render through Vulkan,
# which this machine lacks, answers DXGI_ERROR_UNSUPPORTED): no monitor has
# a vertical blank to wait on, and the editor must still open and repaint.
# Without the debugger a crash ends the program at once.
log=$logs/Vst3HostTests-without-dxgi.log
if WINE_D3D_CONFIG=renderer=vulkan WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d" \
    on_display "$tests_exe" --gtest_filter=WindowsEditor.ShowsNewValuesFromTheHostAndTheMouse > "$log" 2>&1; then
    echo "Without DXGI: $(grep -E '^\[  PASSED  \]' "$log")"
else
    cat "$log"
    fail "the editor failed under Wine without DXGI"
fi

# The Standalone on a display at 96 DPI and at 144 (150 %), Windows' own
# setting, which the program must follow.
set_dpi() {
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f > /dev/null 2>&1
    "$wineserver" -w
}
for dpi in 96 144; do
    set_dpi "$dpi"
    scale=$(awk -v dpi="$dpi" 'BEGIN { print dpi / 96 }')
    log=$logs/WindowsStandaloneTests-$dpi.log
    if VELTRANO_DISPLAY_SCALE=$scale on_display "$build/tests/host/standalone/WindowsStandaloneTests.exe" > "$log" 2>&1; then
        echo "Standalone at $dpi DPI: $(grep -E '^\[  PASSED  \]' "$log")"
    else
        cat "$log"
        fail "the Standalone failed under Wine at $dpi DPI"
    fi
done
set_dpi 96

# --- the AVX2 kernels' run-time choice ------------------------------------------

# Wine runs the CPU's own instructions, so where the Linux kernel lists avx2
# the Windows engine must pick the eight-frame kernels too, and they must give
# the narrow kernels' bits there. The suite reads the kernel's list itself
# (/proc/cpuinfo through Wine's drive Z:).
if timeout 600 "$wine" "$build/tests/dsp/WideFrameTests.exe" > "$logs/WideFrameTests.log" 2>&1; then
    grep -E '^\[  PASSED  \]|^\[  SKIPPED \]|^\[       OK \] WideFramesOnThisMachine' "$logs/WideFrameTests.log" || true
else
    cat "$logs/WideFrameTests.log"
    fail "the wide kernels' suite failed under Wine"
fi

# --- what UI Automation gets from the editor ------------------------------------

# Wine has no UI Automation client, so the framework's providers are asked
# directly, in-process, as the UI Automation core asks them for a screen
# reader: each control's value text and its small and large steps.
if on_display "$build/tests/editor/windows/EditorUiaTests.exe" > "$logs/EditorUiaTests.log" 2>&1; then
    grep -E '^\||^\[  PASSED  \]' "$logs/EditorUiaTests.log" || true
else
    cat "$logs/EditorUiaTests.log"
    fail "the editor's UI Automation providers failed under Wine"
fi

# --- Windows against Linux -----------------------------------------------------

# What each instance costs a Windows host: created, activated and fed 5 s of
# audio through the module, as on Linux (bench/compare_instances.sh). Figures
# only; it fails only if the program does.
if timeout 600 "$wine" "$build/bench/VeltranoInstanceBench.exe" 8 48000 > "$logs/VeltranoInstanceBench.log" 2>&1; then
    cat "$logs/VeltranoInstanceBench.log"
else
    cat "$logs/VeltranoInstanceBench.log"
    fail "the instance benchmark failed under Wine"
fi

linux_dump=$linux_build/tests/host/vst3/Vst3ScenarioDump

"$linux_dump" "$build/session-linux.txt" || fail "the session failed on Linux"
timeout 600 "$wine" "$build/tests/host/vst3/Vst3ScenarioDump.exe" 'Z:'"$build/session-windows.txt" \
    > "$logs/Vst3ScenarioDump.log" 2>&1 || { cat "$logs/Vst3ScenarioDump.log"; fail "the session failed under Wine"; }

if cmp -s "$build/session-linux.txt" "$build/session-windows.txt"; then
    echo "Session output identical on Linux and Windows ($(wc -l < "$build/session-linux.txt") lines)"
else
    diff "$build/session-linux.txt" "$build/session-windows.txt" | head -n 40 || true
    echo "$(diff "$build/session-linux.txt" "$build/session-windows.txt" | grep -c '^<' || true) differing lines" >&2
    fail "the Windows module's session output differs from the Linux module's"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "Windows module: all checks passed"
