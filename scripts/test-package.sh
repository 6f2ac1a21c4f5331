#!/usr/bin/env bash
# Tests the release files that scripts/package.sh left in dist/:
#  1. the Debian package: installed with apt, the host suites load the VST3
#     from /usr/lib/vst3 and the factory presets from /usr/share/vst3/presets,
#     lilv finds the LV2 plug-in and its presets in /usr/lib/lv2, the render
#     tool runs its demo from /usr/bin and its manual page opens; then the
#     package is purged and nothing it installed may be left;
#  2. the Windows zip: its listing holds the manual and its pictures;
#  3. the Windows installer under Wine, in a fresh prefix: a silent install
#     puts the files, the Start-menu entries and the uninstall key in place, the
#     Windows host suite loads the module from Common Files\VST3 and the
#     presets from ProgramData, and a silent uninstall leaves no file and no
#     uninstall key behind.
# In each, the musicians' manual is checked: a section for every preset the
# render tool lists, and every picture it shows shipped beside it.
# Installing the .deb needs root (sudo when not root), and the package must
# not be installed already. Exits non-zero on any failure.
#
# Usage: scripts/test-package.sh [windows-build-dir] [deps-cache-dir]
#        (defaults: build-win, build-win-deps; the Linux build is build/)
set -euo pipefail
cd "$(dirname "$0")/.."

linux_build=$PWD/build
win_build=$(realpath -m "${1:-build-win}")
deps=$(realpath -m "${2:-build-win-deps}")
version=$(cat "$linux_build/plugin/packaging/version")
deb=$(realpath dist/veltrano_"$version"-1_*.deb)
setup=$(realpath "dist/Veltrano-$version-win64-setup.exe")
zip=$(realpath "dist/Veltrano-$version-win64.zip")

scripts/install-deps.sh lilv-utils man-db wine64
# The package under test goes in and out with apt itself.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

scratch=$(mktemp -d)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
cleanup() {
    WINEPREFIX=$scratch/wine "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# The manual in FOLDER, whose package lists the files of that folder (paths
# relative to it) in LISTING: manual.html and every picture it shows are in
# the package, and it has a section for every preset the render tool lists.
check_manual() {
    local folder=$1 listing=$2 where=$3 src name pictures=0
    if ! grep -qx 'manual.html' "$listing" || [ ! -f "$folder/manual.html" ]; then
        fail "$where: no manual.html"
        return
    fi
    while IFS= read -r src; do
        pictures=$((pictures + 1))
        grep -qxF "$src" "$listing" && [ -f "$folder/$src" ] || fail "$where: manual.html shows a picture that is not shipped: $src"
    done < <(grep -o '<img src="[^"]*"' "$folder/manual.html" | sed 's/^<img src="//; s/"$//')
    while IFS= read -r name; do
        grep -qF ">$name</h3>" "$folder/manual.html" || fail "$where: the manual has no section for the preset \"$name\""
    done < <("$linux_build/tools/veltrano-render" --list-presets | tail -n +2 | sed -E 's/ {2,}.*//')
    [ "$pictures" -gt 0 ] || fail "$where: manual.html shows no pictures"
    echo "$where: manual.html with $pictures pictures"
}

# Editor cases run on a private virtual display.
with_display() {
    scripts/with-display.sh "$@"
}

# --- the Debian package ---------------------------------------------------------

if dpkg-query -W -f='${Status}' veltrano 2>/dev/null | grep -q "install ok installed"; then
    echo "veltrano is installed already; remove it first" >&2
    exit 1
fi

cmake --build "$linux_build" --target Vst3HostTests VeltranoHostTests

echo "--- installing $(basename "$deb")"
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "$deb" > "$scratch/apt-install.log" 2>&1 \
    || { cat "$scratch/apt-install.log"; fail "the package does not install"; }
dpkg-query -L veltrano | sort > "$scratch/installed.txt"

module=/usr/lib/vst3/Veltrano.vst3/Contents/x86_64-linux/Veltrano.so
presets=/usr/share/vst3/presets/Tarvo/Veltrano
for f in /usr/bin/veltrano /usr/bin/veltrano-render "$module" /usr/lib/lv2/Veltrano.lv2/manifest.ttl \
         /usr/share/applications/veltrano.desktop /usr/share/icons/hicolor/48x48/apps/veltrano.png \
         /usr/share/man/man1/veltrano-render.1.gz /usr/share/doc/veltrano/copyright /usr/share/doc/veltrano/manual.html; do
    [ -f "$f" ] || fail "not installed: $f"
done
sed -n 's|^/usr/share/doc/veltrano/||p' "$scratch/installed.txt" > "$scratch/deb-doc.txt"
check_manual /usr/share/doc/veltrano "$scratch/deb-doc.txt" "Debian package"

VELTRANO_VST3_MODULE=$module VELTRANO_VST3_PRESETS=$presets \
    with_display "$linux_build/tests/host/vst3/Vst3HostTests" > "$scratch/Vst3HostTests.log" 2>&1 \
    && grep -E '^\[  PASSED  \]' "$scratch/Vst3HostTests.log" \
    || { cat "$scratch/Vst3HostTests.log"; fail "the host suite fails on the installed VST3"; }
if grep -q '^\[  SKIPPED \] FactoryPresetFiles' "$scratch/Vst3HostTests.log"; then fail "the preset cases skipped"; fi
VELTRANO_VST3_BUNDLE=/usr/lib/vst3/Veltrano.vst3 \
    "$linux_build/tests/host/juce/VeltranoHostTests_artefacts/Release/VeltranoHostTests" > "$scratch/VeltranoHostTests.log" 2>&1 \
    && grep -E '^\[  PASSED  \]' "$scratch/VeltranoHostTests.log" \
    || { cat "$scratch/VeltranoHostTests.log"; fail "JUCE's VST3 host fails on the installed VST3"; }

# lilv reads the bundle as LV2 hosts do: the plug-in and every factory preset,
# listed by label next to the framework's own.
LV2_PATH=/usr/lib/lv2 lv2info urn:tarvo:veltrano > "$scratch/lv2info.txt" 2>&1 || fail "lilv does not find the LV2 plug-in"
lv2_presets=0
for preset in "$presets"/*.vstpreset; do
    name=$(basename "$preset" .vstpreset)
    if grep -Eq "^[[:space:]]+$name\$" "$scratch/lv2info.txt"; then
        lv2_presets=$((lv2_presets + 1))
    else
        fail "lilv does not list the LV2 preset \"$name\""
    fi
done
echo "LV2 factory presets listed by lilv: $lv2_presets"

(cd "$scratch" && /usr/bin/veltrano-render --demo -o demo.wav > render.log 2>&1) \
    && [ -s "$scratch/demo.wav" ] || { cat "$scratch/render.log"; fail "veltrano-render --demo fails from /usr/bin"; }
man -P cat veltrano-render 2>/dev/null | grep -q -- '--demo' || fail "the manual page of veltrano-render does not describe --demo"

echo "--- removing the package"
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get purge -y veltrano > "$scratch/apt-purge.log" 2>&1 \
    || { cat "$scratch/apt-purge.log"; fail "the package does not remove"; }
left=()
while IFS= read -r path; do
    # Shared folders such as /usr/lib/lv2 stay for other packages.
    if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == *Veltrano* || "$path" == *veltrano* ]]; }; then
        left+=("$path")
    fi
done < "$scratch/installed.txt"
[ ${#left[@]} -eq 0 ] || fail "left behind after purge: ${left[*]}"
echo "Debian package: $(wc -l < "$scratch/installed.txt") paths installed, ${#left[@]} left after purge"

# --- the Windows zip ---------------------------------------------------------------

unzip -Z1 "$zip" > "$scratch/zip-list.txt" || fail "the zip does not list"
mkdir "$scratch/zip"
unzip -q "$zip" manual.html 'manual-images/*' -d "$scratch/zip" || fail "the zip lacks the manual"
check_manual "$scratch/zip" "$scratch/zip-list.txt" "Windows zip"

# --- the Windows installer under Wine ---------------------------------------------

scripts/build-windows.sh "$win_build" "$deps" Vst3HostTests > "$scratch/build-windows.log" 2>&1 \
    || { cat "$scratch/build-windows.log"; exit 1; }

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
"$wine" wineboot -i > "$scratch/wineboot.log" 2>&1 || { cat "$scratch/wineboot.log"; fail "wineboot failed"; }
"$wineserver" -w

drive=$WINEPREFIX/drive_c
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrano'
# Everything outside Wine's own windows folder must come back to what it was,
# with one exception made by design: NSIS runs its uninstaller from a copy in
# %TEMP% that Windows deletes at the next restart, and its emptied folder
# (~nsuN.tmp) may stay until then. A file left inside it would still show.
snapshot() {
    (cd "$drive" && find . -path ./windows -prune -o -print | grep -Ev '^\./users/[^/]+/Temp/~nsu[^/]*\.tmp$' | sort)
}
snapshot > "$scratch/before.txt"

echo "--- silent install of $(basename "$setup")"
"$wine" "$setup" /S > "$scratch/setup.log" 2>&1 || fail "the silent install failed"
"$wineserver" -w

installed_module="Program Files/Common Files/VST3/Veltrano.vst3/Contents/x86_64-win/Veltrano.vst3"
for f in "$installed_module" "Program Files/Tarvo/Veltrano/Veltrano.exe" "Program Files/Tarvo/Veltrano/uninstall.exe" \
         "Program Files/Tarvo/Veltrano/LICENSE.txt" "Program Files/Tarvo/Veltrano/THIRD-PARTY-NOTICES.txt" \
         "ProgramData/Microsoft/Windows/Start Menu/Programs/Veltrano.lnk" \
         "ProgramData/Microsoft/Windows/Start Menu/Programs/Veltrano Manual.lnk"; do
    [ -f "$drive/$f" ] || fail "not installed: C:/$f"
done
program_dir="$drive/Program Files/Tarvo/Veltrano"
(cd "$program_dir" && find . -type f | sed 's|^\./||') > "$scratch/program-files.txt"
check_manual "$program_dir" "$scratch/program-files.txt" "Windows installer"
# A shell link stores its target's path, in single or double bytes.
manual_link="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Veltrano Manual.lnk"
if [ -f "$manual_link" ] && ! tr -d '\000' < "$manual_link" | grep -aqi 'manual\.html'; then
    fail "the Start-menu entry \"Veltrano Manual\" does not open manual.html"
fi
for preset in "$linux_build"/presets/vst3/*.vstpreset; do
    cmp -s "$preset" "$drive/ProgramData/VST3 Presets/Tarvo/Veltrano/$(basename "$preset")" \
        || fail "preset not installed as built: $(basename "$preset")"
done
"$wine" reg query "$uninstall_key" > "$scratch/key.txt" 2>&1 || fail "no uninstall key"
tr -d '\r' < "$scratch/key.txt" | grep -Eq "DisplayVersion[[:space:]]+REG_SZ[[:space:]]+$version\$" || fail "the uninstall key lacks DisplayVersion $version"
tr -d '\r' < "$scratch/key.txt" | grep -Eq 'Publisher[[:space:]]+REG_SZ[[:space:]]+Tarvo$' || fail "the uninstall key lacks Publisher Tarvo"
tr -d '\r' < "$scratch/key.txt" | grep -E 'DisplayName|DisplayVersion|Publisher|UninstallString|QuietUninstallString'

VELTRANO_VST3_MODULE="C:/$installed_module" VELTRANO_VST3_PRESETS="C:/ProgramData/VST3 Presets/Tarvo/Veltrano" \
    timeout 600 "$wine" "$win_build/tests/host/vst3/Vst3HostTests.exe" > "$scratch/wine-Vst3HostTests.log" 2>&1 \
    && grep -E '^\[  PASSED  \]' "$scratch/wine-Vst3HostTests.log" \
    || { cat "$scratch/wine-Vst3HostTests.log"; fail "the Windows host suite fails on the installed module"; }
if grep -q '^\[  SKIPPED \] FactoryPresetFiles' "$scratch/wine-Vst3HostTests.log"; then fail "the preset cases skipped under Wine"; fi

echo "--- silent uninstall"
"$wine" "C:/Program Files/Tarvo/Veltrano/uninstall.exe" /S > "$scratch/uninstall.log" 2>&1 || fail "the silent uninstall failed"
"$wineserver" -w
if "$wine" reg query "$uninstall_key" > /dev/null 2>&1; then
    fail "the uninstall key is left behind"
fi
snapshot > "$scratch/after.txt"
if ! diff "$scratch/before.txt" "$scratch/after.txt" > "$scratch/left.txt"; then
    cat "$scratch/left.txt"
    fail "the uninstaller leaves files behind or removed others"
fi
echo "Windows installer: $(stat -c %s "$setup") bytes; install, host suite and uninstall checked"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "Packages: all checks passed"
