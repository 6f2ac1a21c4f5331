#!/usr/bin/env bash
# Tests the release files that scripts/package.sh left in dist/:
#  1. the Debian package's life: an older release (made from this package with
#     a lower version and one file this one lacks) installed with apt, this one
#     installed over it (the old file gone, every new one there, the new
#     version registered); then the host suites load the VST3 from
#     /usr/lib/vst3 and the factory presets from /usr/share/vst3/presets, lilv
#     finds the LV2 plug-in and its presets in /usr/lib/lv2, the render tool
#     runs its demo from /usr/bin and its manual page opens; then the package
#     is removed, installed again and purged: after each nothing it installed
#     is left, and a preset the user saved in ~/.vst3 survives both;
#  2. the Windows zip: its listing holds the manual and its pictures;
#  3. the Windows installer under Wine, in a fresh prefix: an older release
#     (made by scripts/make-installer.sh from a copy of the stage, with a lower
#     version and one preset this one lacks) is installed, then this one over
#     it: one uninstall key, the new version, every file as staged and nothing
#     else. The files, Start-menu entries and uninstall key are checked, the
#     Windows host suite loads the module from Common Files\VST3 and the
#     presets from ProgramData. Then a signed installer of the same version
#     (made with a throwaway self-signed certificate) is installed over it, and
#     osslsigncode verifies the module, the Standalone, the installer and the
#     uninstaller it wrote (a copy with one byte changed must fail). A silent
#     uninstall leaves no file and no uninstall key behind, but keeps the
#     presets the user saved in Documents and beside the factory presets.
# In each, the musicians' manual is checked: a section for every preset the
# render tool lists, and every picture it shows shipped beside it.
# Installing the .deb needs root (sudo when not root), and the package must
# not be installed already. Exits non-zero on any failure.
#
# Usage: scripts/test-package.sh [windows-build-dir] [deps-cache-dir]
#        (defaults: build-win, build-win-deps; the Linux build is build/; the
#        Windows stage is the one scripts/package.sh left in the Windows build)
set -euo pipefail
cd "$(dirname "$0")/.."

linux_build=$PWD/build
win_build=$(realpath -m "${1:-build-win}")
deps=$(realpath -m "${2:-build-win-deps}")
version=$(cat "$linux_build/plugin/packaging/version")
deb=$(realpath dist/veltrano_"$version"-1_*.deb)
setup=$(realpath "dist/Veltrano-$version-win64-setup.exe")
zip=$(realpath "dist/Veltrano-$version-win64.zip")

scripts/install-deps.sh package-tests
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
# Folders made for the user's own presets, as the first of them that did not
# exist before (removed with what is in them when the test ends).
made_dirs=()
cleanup() {
    WINEPREFIX=$scratch/wine "$wineserver" -k >/dev/null 2>&1 || true
    local dir
    [ -z "${user_vst3_preset:-}" ] || rm -f "$user_vst3_preset"
    for dir in "${made_dirs[@]}"; do rm -rf "$dir"; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# Makes DIR and remembers the outermost folder that this made.
make_user_dir() {
    local dir=$1 top=""
    while [ ! -e "$dir" ]; do
        top=$dir
        dir=$(dirname "$dir")
    done
    mkdir -p "$1"
    [ -z "$top" ] || made_dirs+=("$top")
}

# The older release both package tests install first: lower than this one.
old_version=0.0.1
dpkg --compare-versions "$old_version" lt "$version" || { echo "$old_version is not older than $version" >&2; exit 1; }
old_only_preset="Old Factory Sweep.vstpreset"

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

# The older release: this package with a lower version and one more preset.
old_root=$scratch/deb-old
dpkg-deb -R "$deb" "$old_root"
sed -i "s/^Version: .*/Version: $old_version-1/" "$old_root/DEBIAN/control"
old_only=usr/share/vst3/presets/Tarvo/Veltrano/$old_only_preset
cp "$(find "$old_root/usr/share/vst3/presets/Tarvo/Veltrano" -name '*.vstpreset' | sort | head -n 1)" "$old_root/$old_only"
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

# --- the Windows zip ---------------------------------------------------------------

unzip -Z1 "$zip" > "$scratch/zip-list.txt" || fail "the zip does not list"
mkdir "$scratch/zip"
unzip -q "$zip" manual.html 'manual-images/*' -d "$scratch/zip" || fail "the zip lacks the manual"
check_manual "$scratch/zip" "$scratch/zip-list.txt" "Windows zip"

# --- the Windows installer under Wine ---------------------------------------------

scripts/build-windows.sh "$win_build" "$deps" Vst3HostTests > "$scratch/build-windows.log" 2>&1 \
    || { cat "$scratch/build-windows.log"; exit 1; }

# The older release and the signed one are made as the release is, by the same
# script from the stage the release was made from.
stage=$win_build/package/stage
[ -f "$stage/Veltrano.exe" ] || { echo "no Windows stage in $stage: run scripts/package.sh first" >&2; exit 1; }
old_stage=$scratch/old-stage
cp -R "$stage" "$old_stage"
cp "$(find "$stage/presets" -name '*.vstpreset' | sort | head -n 1)" "$old_stage/presets/$old_only_preset"
# Files the new release changed, so that a kept old file shows.
echo "<!-- $old_version -->" >> "$old_stage/manual.html"
printf 'x' >> "$old_stage/Veltrano.exe"
old_setup=$scratch/Veltrano-$old_version-win64-setup.exe
env -u VELTRANO_SIGN_CERT -u VELTRANO_SIGN_KEY scripts/make-installer.sh "$old_stage" "$old_version" "$old_setup" \
    > "$scratch/make-old-installer.log" 2>&1 || { cat "$scratch/make-old-installer.log"; exit 1; }

# A throwaway code-signing certificate whose key has a password, as a real one has.
signing=$scratch/signing
mkdir "$signing"
openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -subj "/CN=Veltrano package test/O=Tarvo" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$signing/key.pem" -out "$signing/cert.pem" -passout pass:veltrano-test > "$signing/openssl.log" 2>&1 \
    || { cat "$signing/openssl.log"; exit 1; }
signed_stage=$scratch/signed-stage
cp -R "$stage" "$signed_stage"
signed_setup=$scratch/Veltrano-$version-win64-setup-signed.exe
VELTRANO_SIGN_CERT=$signing/cert.pem VELTRANO_SIGN_KEY=$signing/key.pem VELTRANO_SIGN_PASSWORD=veltrano-test \
    scripts/make-installer.sh "$signed_stage" "$version" "$signed_setup" > "$scratch/make-signed-installer.log" 2>&1 \
    || { cat "$scratch/make-signed-installer.log"; exit 1; }

# An Authenticode SHA-256 signature by the test certificate that matches the file.
verify_signature() {
    local file=$1 what=$2 log
    log=$scratch/verify-$(basename "$file").log
    if osslsigncode verify -CAfile "$signing/cert.pem" -in "$file" > "$log" 2>&1 \
        && grep -q '^Signature verification: ok' "$log" \
        && grep -q 'Subject: /CN=Veltrano package test' "$log" \
        && grep -Eq '^Message digest algorithm *: SHA256' "$log"; then
        echo "signed: $what: $(grep -m1 '^Signature verification' "$log"), $(grep -m1 -E '^Message digest algorithm' "$log" | tr -s ' ')"
    else
        cat "$log"
        fail "$what: not signed by the test certificate"
    fi
}
verify_signature "$signed_stage/Veltrano.vst3/Contents/x86_64-win/Veltrano.vst3" "staged module"
verify_signature "$signed_stage/Veltrano.exe" "staged Standalone"
verify_signature "$signed_setup" "installer"
# One byte changed in the middle of the signed installer must break it.
tampered=$scratch/tampered-setup.exe
cp "$signed_setup" "$tampered"
offset=$(($(stat -c %s "$tampered") / 2))
byte=$(od -An -tu1 -j "$offset" -N 1 "$tampered" | tr -d ' ')
printf "\\$(printf %03o $((255 - byte)))" | dd of="$tampered" bs=1 seek="$offset" conv=notrunc status=none
cmp -s "$signed_setup" "$tampered" && fail "the tampered copy equals the installer"
if osslsigncode verify -CAfile "$signing/cert.pem" -in "$tampered" > "$scratch/verify-tampered.log" 2>&1; then
    fail "a tampered installer passes verification"
else
    echo "tampered installer (byte $offset changed): $(grep -m1 -E '^Signature verification|Failed' "$scratch/verify-tampered.log" || echo verification failed)"
fi

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
# Wine links the user's Documents into the home folder: a home of its own keeps
# the test's files out of the real one.
export HOME=$scratch/home
mkdir -p "$HOME"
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

program_dir="$drive/Program Files/Tarvo/Veltrano"
bundle_dir="$drive/Program Files/Common Files/VST3/Veltrano.vst3"
shared_presets="$drive/ProgramData/VST3 Presets/Tarvo/Veltrano"
user_presets="$drive/users/$(id -un)/Documents/VST3 Presets/Tarvo/Veltrano"

run_installer() {
    local setup=$1 log=$2
    echo "--- silent install of $(basename "$setup")"
    "$wine" "$setup" /S > "$log" 2>&1 || { cat "$log"; fail "the silent install of $(basename "$setup") failed"; }
    "$wineserver" -w
}

# Exactly one product in Add/Remove Programs, registered with VERSION.
check_uninstall_key() {
    local version=$1 when=$2 entries
    "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' \
        > "$scratch/uninstall-keys.txt" || true
    entries=$(grep -Ec 'DisplayName[[:space:]]+REG_SZ[[:space:]]+Veltrano' "$scratch/uninstall-keys.txt" || true)
    [ "$entries" -eq 1 ] || fail "$when: $entries uninstall entries for Veltrano, not one"
    "$wine" reg query "$uninstall_key" 2>/dev/null | tr -d '\r' > "$scratch/key.txt" || fail "$when: no uninstall key"
    grep -Eq "DisplayVersion[[:space:]]+REG_SZ[[:space:]]+$version\$" "$scratch/key.txt" \
        || fail "$when: the uninstall key lacks DisplayVersion $version"
    echo "$when: $entries uninstall entry, DisplayVersion $(sed -nE 's/.*DisplayVersion[[:space:]]+REG_SZ[[:space:]]+//p' "$scratch/key.txt")"
}

is_one_of() {
    local item=$1 other
    shift
    for other in "$@"; do [ "$item" = "$other" ] && return 0; done
    return 1
}

# Every staged file installed unchanged where it belongs, and no other file in
# the installed folders but the uninstaller and the user's own presets (KEEP).
check_installed_as_staged() {
    local from=$1 when=$2 rel target differ=0 extra=0 files=0
    shift 2
    while IFS= read -r rel; do
        case $rel in
            Veltrano.vst3/*) target="$bundle_dir/${rel#Veltrano.vst3/}" ;;
            presets/*) target="$shared_presets/${rel#presets/}" ;;
            *) target="$program_dir/$rel" ;;
        esac
        files=$((files + 1))
        cmp -s "$from/$rel" "$target" || { differ=$((differ + 1)); fail "$when: not installed as staged: $rel"; }
    done < <(cd "$from" && find . -type f | sed 's|^\./||')
    while IFS= read -r target; do
        case $target in
            "$bundle_dir"/*) rel="Veltrano.vst3/${target#"$bundle_dir"/}" ;;
            "$shared_presets"/*) rel="presets/${target#"$shared_presets"/}" ;;
            *) rel=${target#"$program_dir"/} ;;
        esac
        [ -f "$from/$rel" ] || [ "$rel" = uninstall.exe ] || is_one_of "$target" "$@" \
            || { extra=$((extra + 1)); fail "$when: installed but not staged: $target"; }
    done < <(find "$bundle_dir" "$shared_presets" "$program_dir" -type f 2>/dev/null)
    echo "$when: $files staged files, $differ differ, $extra other files"
}

# The older release, then this one over it, with presets the user saved in
# between: in Documents and beside the factory presets.
run_installer "$old_setup" "$scratch/setup-old.log"
check_uninstall_key "$old_version" "older release"
[ -f "$shared_presets/$old_only_preset" ] || fail "the older release lacks $old_only_preset"
make_user_dir "$user_presets"
user_preset="$user_presets/My Sweep.vstpreset"
user_shared_preset="$shared_presets/My Shared Sweep.vstpreset"
cp "$old_stage/presets/$old_only_preset" "$user_preset"
cp "$old_stage/presets/$old_only_preset" "$user_shared_preset"

run_installer "$setup" "$scratch/setup.log"
check_uninstall_key "$version" "upgrade $old_version -> $version"
check_installed_as_staged "$stage" "upgrade $old_version -> $version" "$user_shared_preset"
[ ! -e "$shared_presets/$old_only_preset" ] || fail "the upgrade leaves the older release's $old_only_preset"
[ -f "$user_preset" ] && [ -f "$user_shared_preset" ] || fail "the upgrade deletes presets the user saved"
echo "upgrade $old_version -> $version: $old_only_preset gone: $([ -e "$shared_presets/$old_only_preset" ] && echo no || echo yes), the user's presets kept: $([ -f "$user_preset" ] && [ -f "$user_shared_preset" ] && echo yes || echo no)"

installed_module="Program Files/Common Files/VST3/Veltrano.vst3/Contents/x86_64-win/Veltrano.vst3"
for f in "$installed_module" "Program Files/Tarvo/Veltrano/Veltrano.exe" "Program Files/Tarvo/Veltrano/uninstall.exe" \
         "Program Files/Tarvo/Veltrano/LICENSE.txt" "Program Files/Tarvo/Veltrano/THIRD-PARTY-NOTICES.txt" \
         "ProgramData/Microsoft/Windows/Start Menu/Programs/Veltrano.lnk" \
         "ProgramData/Microsoft/Windows/Start Menu/Programs/Veltrano Manual.lnk"; do
    [ -f "$drive/$f" ] || fail "not installed: C:/$f"
done
(cd "$program_dir" && find . -type f | sed 's|^\./||') > "$scratch/program-files.txt"
check_manual "$program_dir" "$scratch/program-files.txt" "Windows installer"
# A shell link stores its target's path, in single or double bytes.
manual_link="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Veltrano Manual.lnk"
if [ -f "$manual_link" ] && ! tr -d '\000' < "$manual_link" | grep -aqi 'manual\.html'; then
    fail "the Start-menu entry \"Veltrano Manual\" does not open manual.html"
fi
for preset in "$linux_build"/presets/vst3/*.vstpreset; do
    cmp -s "$preset" "$shared_presets/$(basename "$preset")" \
        || fail "preset not installed as built: $(basename "$preset")"
done
grep -Eq 'Publisher[[:space:]]+REG_SZ[[:space:]]+Tarvo$' "$scratch/key.txt" || fail "the uninstall key lacks Publisher Tarvo"
grep -E 'DisplayName|DisplayVersion|Publisher|UninstallString|QuietUninstallString' "$scratch/key.txt"

# The editor's cases want a display and the Linux editor's pictures:
# scripts/test-windows.sh runs them.
VELTRANO_VST3_MODULE="C:/$installed_module" VELTRANO_VST3_PRESETS="C:/ProgramData/VST3 Presets/Tarvo/Veltrano" \
    timeout 600 "$wine" "$win_build/tests/host/vst3/Vst3HostTests.exe" --gtest_filter='-WindowsEditor.*' \
    > "$scratch/wine-Vst3HostTests.log" 2>&1 \
    && grep -E '^\[  PASSED  \]' "$scratch/wine-Vst3HostTests.log" \
    || { cat "$scratch/wine-Vst3HostTests.log"; fail "the Windows host suite fails on the installed module"; }
if grep -q '^\[  SKIPPED \] FactoryPresetFiles' "$scratch/wine-Vst3HostTests.log"; then fail "the preset cases skipped under Wine"; fi

# The same version again, signed: harmless, and the uninstaller it writes is
# signed as well.
run_installer "$signed_setup" "$scratch/setup-signed.log"
check_uninstall_key "$version" "the same version again"
check_installed_as_staged "$signed_stage" "the same version again" "$user_shared_preset"
verify_signature "$drive/$installed_module" "installed module"
verify_signature "$program_dir/Veltrano.exe" "installed Standalone"
verify_signature "$program_dir/uninstall.exe" "installed uninstaller"

echo "--- silent uninstall"
"$wine" "C:/Program Files/Tarvo/Veltrano/uninstall.exe" /S > "$scratch/uninstall.log" 2>&1 || fail "the silent uninstall failed"
"$wineserver" -w
if "$wine" reg query "$uninstall_key" > /dev/null 2>&1; then
    fail "the uninstall key is left behind"
fi
[ -f "$user_preset" ] || fail "the uninstaller deletes the user's preset in Documents"
[ -f "$user_shared_preset" ] || fail "the uninstaller deletes the user's preset beside the factory presets"
echo "uninstall: the user's presets kept: Documents $([ -f "$user_preset" ] && echo yes || echo no), beside the factory presets $([ -f "$user_shared_preset" ] && echo yes || echo no)"
# With the user's files gone, nothing of the product may be left.
rm -f "$user_preset" "$user_shared_preset"
for dir in "${made_dirs[@]}"; do
    [[ "$dir" != "$drive"/* ]] || rm -rf "$dir"
done
for dir in "$shared_presets" "$drive/ProgramData/VST3 Presets/Tarvo" "$drive/ProgramData/VST3 Presets"; do
    rmdir "$dir" 2>/dev/null || true
done
snapshot > "$scratch/after.txt"
if ! diff "$scratch/before.txt" "$scratch/after.txt" > "$scratch/left.txt"; then
    cat "$scratch/left.txt"
    fail "the uninstaller leaves files behind or removed others"
fi
echo "Windows installer: $(stat -c %s "$setup") bytes; upgrade, reinstall, signatures, host suite and uninstall checked"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "Packages: all checks passed"
