#!/usr/bin/env bash
# The Debian package's life, for the package scripts/package.sh left in dist/:
# an older release (made from this package with a lower version and one file
# this one lacks) installed with apt, this one installed over it (the old file
# gone, every new one there, the new version registered, every file where the
# layout puts it and nothing else); then the host suites load the VST3 and the
# factory presets, lilv finds the LV2 plug-in and its presets, the render tool
# runs its demo from where it is installed and its manual page opens, and the
# installed manual shows its pictures; then the package is removed, installed
# again and purged: after each nothing it installed is left, and a preset the
# user saved in ~/.vst3 survives both.
# Installing the .deb needs root (sudo when not root), and the package must
# not be installed already. Exits non-zero on any failure.
#
# Usage: tests/packaging/debian-package.sh BUILD
#        (BUILD: the Linux build the package was made from; ctest -L package
#        runs this through scripts/test-package.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/packaging/common.sh
shopt -s extglob

deb=$(realpath dist/veltrano_"$version"-1_*.deb)

cleanup() {
    [ -z "${user_vst3_preset:-}" ] || rm -f "$user_vst3_preset"
    remove_scratch
}
trap cleanup EXIT

if dpkg-query -W -f='${Status}' veltrano 2>/dev/null | grep -q "install ok installed"; then
    echo "veltrano is installed already; remove it first" >&2
    exit 1
fi

apt_run() {
    local log=$1
    shift
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get "$@" > "$log" 2>&1 || { cat "$log"; return 1; }
}

# What dpkg remembers of the package: its status abbreviation, or "forgotten".
deb_state() {
    local state
    state=$(dpkg-query -W -f='${db:Status-Abbrev}' veltrano 2>/dev/null) || state=forgotten
    echo "${state// /}"
}

# Where the layout installs WHAT, as an absolute path without a trailing /.
installed() {
    local path
    path=$(layout_of deb "$1")
    path=/${path%/}
    echo "$path"
}

# Whether PATH (absolute) belongs to the layout's line for DEST: the file
# itself, a file in its folder (DEST/...), or one of its sized icons.
in_layout_line() {
    local path=$1 dest=/$2
    case $dest in
        */) [ "$(dirname "$path")" = "${dest%/}" ] ;;
        *'{size}'*) [[ $path == ${dest//\{size\}/+([0-9])} ]] ;;
        *) [ "$path" = "$dest" ] || [[ $path == "$dest"/* ]] ;;
    esac
}

# Every file of the package (LISTING, absolute paths) where a line of the
# layout puts it, and every line of the layout with a file in the package.
check_layout() {
    local listing=$1 path what dest outside=0 lines=0
    local -A used=()
    while IFS= read -r path; do
        local placed=""
        while read -r what dest; do
            if in_layout_line "$path" "$dest"; then
                placed=$what
                used[$what]=1
            fi
        done < <(layout_entries deb)
        [ -n "$placed" ] || { outside=$((outside + 1)); fail "the package ships a file the layout does not name: $path"; }
    done < "$listing"
    while read -r what dest; do
        lines=$((lines + 1))
        [ -n "${used[$what]:-}" ] || fail "the package lacks the layout's $what (/$dest)"
    done < <(layout_entries deb)
    echo "Debian package: $(wc -l < "$listing") files against $lines layout lines, ${#used[@]} lines present, $outside files outside"
}

# Fails for every path of the package's listing that is still there. Shared
# folders such as /usr/lib/lv2 stay for other packages.
check_nothing_left() {
    local listing=$1 when=$2 path left=()
    while IFS= read -r path; do
        if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == *Veltrano* || "$path" == *veltrano* ]]; }; then
            left+=("$path")
        fi
    done < "$listing"
    [ ${#left[@]} -eq 0 ] || fail "left behind after $when: ${left[*]}"
    echo "Debian package: $(wc -l < "$listing") paths installed, ${#left[@]} left after $when"
}

presets=$(installed vst3-presets)

# The older release: this package with a lower version and one more preset.
old_root=$scratch/deb-old
dpkg-deb -R "$deb" "$old_root"
sed -i "s/^Version: .*/Version: $old_version-1/" "$old_root/DEBIAN/control"
old_only=${presets#/}/$old_only_preset
cp "$(find "$old_root/$presets" -name '*.vstpreset' | sort | head -n 1)" "$old_root/$old_only"
(cd "$old_root" && md5sum "$old_only" >> DEBIAN/md5sums)
old_deb=$scratch/veltrano_${old_version}-1_$(dpkg-deb -f "$deb" Architecture).deb
dpkg-deb --root-owner-group --build "$old_root" "$old_deb" > /dev/null

echo "--- installing $(basename "$old_deb"), then $(basename "$deb") over it"
apt_run "$scratch/apt-install-old.log" install -y --no-install-recommends "$old_deb" || fail "the older package does not install"
[ "$(dpkg-query -W -f='${Version}' veltrano 2>/dev/null)" = "$old_version-1" ] || fail "the older package is not installed"
[ -f "/$old_only" ] || fail "the older package lacks /$old_only"

# A preset the user saved: no package step may touch it.
user_vst3_presets=$HOME/.vst3/presets/Tarvo/Veltrano
make_user_dir "$user_vst3_presets"
user_vst3_preset="$user_vst3_presets/Package test $$.vstpreset"
cp "/$old_only" "$user_vst3_preset"

apt_run "$scratch/apt-install.log" install -y --no-install-recommends "$deb" || fail "the package does not install over the older one"
installed_version=$(dpkg-query -W -f='${Version}' veltrano 2>/dev/null || true)
[ "$installed_version" = "$version-1" ] || fail "after the upgrade dpkg knows version \"$installed_version\", not $version-1"
[ ! -e "/$old_only" ] || fail "the upgrade leaves the older package's /$old_only"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' > "$scratch/deb-files.txt"
missing=0
while IFS= read -r path; do
    [ -f "$path" ] || { missing=$((missing + 1)); fail "after the upgrade missing: $path"; }
done < "$scratch/deb-files.txt"
# dpkg's own record of every file's checksum, for the release now installed.
dpkg --verify veltrano > "$scratch/dpkg-verify.txt" 2>&1 && [ ! -s "$scratch/dpkg-verify.txt" ] \
    || { cat "$scratch/dpkg-verify.txt"; fail "after the upgrade files differ from the package"; }
echo "Debian upgrade $old_version-1 -> $installed_version: $(wc -l < "$scratch/deb-files.txt") files there, $missing missing, dpkg --verify: $(wc -l < "$scratch/dpkg-verify.txt") differ, /$old_only gone: $([ -e "/$old_only" ] && echo no || echo yes)"
check_layout "$scratch/deb-files.txt"
dpkg-query -L veltrano | sort > "$scratch/installed.txt"

docs=$(dirname "$(installed manual)")
sed -n "s|^$docs/||p" "$scratch/installed.txt" > "$scratch/deb-doc.txt"
check_manual "$docs" "$scratch/deb-doc.txt" "Debian package"

module=$(installed vst3-bundle)/Contents/x86_64-linux/Veltrano.so
VELTRANO_VST3_MODULE=$module VELTRANO_VST3_PRESETS=$presets \
    scripts/with-display.sh "$linux_build/tests/host/vst3/Vst3HostTests" > "$scratch/Vst3HostTests.log" 2>&1 \
    && grep -E '^\[  PASSED  \]' "$scratch/Vst3HostTests.log" \
    || { cat "$scratch/Vst3HostTests.log"; fail "the host suite fails on the installed VST3"; }
if grep -q '^\[  SKIPPED \] FactoryPresetFiles' "$scratch/Vst3HostTests.log"; then fail "the preset cases skipped"; fi
VELTRANO_VST3_BUNDLE=$(installed vst3-bundle) \
    "$linux_build/tests/host/juce/VeltranoHostTests_artefacts/Release/VeltranoHostTests" > "$scratch/VeltranoHostTests.log" 2>&1 \
    && grep -E '^\[  PASSED  \]' "$scratch/VeltranoHostTests.log" \
    || { cat "$scratch/VeltranoHostTests.log"; fail "JUCE's VST3 host fails on the installed VST3"; }

# lilv reads the bundle as LV2 hosts do: the plug-in and every factory preset,
# listed by label next to the framework's own.
LV2_PATH=$(dirname "$(installed lv2-bundle)") lv2info urn:tarvo:veltrano > "$scratch/lv2info.txt" 2>&1 \
    || fail "lilv does not find the LV2 plug-in"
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

render_tool=$(installed render-tool)
(cd "$scratch" && "$render_tool" --demo -o demo.wav > render.log 2>&1) \
    && [ -s "$scratch/demo.wav" ] || { cat "$scratch/render.log"; fail "veltrano-render --demo fails from $render_tool"; }
man -P cat veltrano-render 2>/dev/null | grep -q -- '--demo' || fail "the manual page of veltrano-render does not describe --demo"

echo "--- removing the package, then installing and purging it"
apt_run "$scratch/apt-remove.log" remove -y veltrano || fail "the package does not remove"
check_nothing_left "$scratch/installed.txt" remove
# Without conffiles there is nothing for dpkg to keep after a removal: the
# package goes as if purged, never to "rc" (config-files).
state=$(deb_state)
[ "$state" = forgotten ] || [ "${state:1:1}" = n ] || fail "after remove dpkg says \"$state\", not a package without files"
echo "Debian package after remove: dpkg state $state"
[ -f "$user_vst3_preset" ] || fail "removing the package deletes the user's preset in ~/.vst3"

apt_run "$scratch/apt-reinstall.log" install -y --no-install-recommends "$deb" || fail "the package does not install again"
[ "$(deb_state)" = ii ] || fail "the package is not installed again: $(deb_state)"
apt_run "$scratch/apt-purge.log" purge -y veltrano || fail "the package does not purge"
check_nothing_left "$scratch/installed.txt" purge
state=$(deb_state)
[ "$state" = forgotten ] || fail "after purge dpkg still knows the package: \"$state\""
echo "Debian package after purge: dpkg state $state"
[ -f "$user_vst3_preset" ] || fail "purging the package deletes the user's preset in ~/.vst3"
echo "Debian package: the user's preset in ~/.vst3 survives remove and purge: $([ -f "$user_vst3_preset" ] && echo yes || echo no)"

finish "Debian package: all checks passed"
