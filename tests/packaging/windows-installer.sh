#!/usr/bin/env bash
# The Windows release files scripts/package.sh left in dist/:
#  1. the zip: its listing holds the manual and its pictures;
#  2. the installer under Wine, in a fresh prefix: an older release (made by
#     scripts/make-installer.sh from a copy of the stage, with a lower version
#     and one preset this one lacks) is installed, then this one over it: one
#     uninstall key, the new version, every staged file where the layout puts
#     it and nothing else. The Start-menu entries and the uninstall key are
#     checked, the Windows host suite loads the installed module and presets.
#     Then a signed installer of the same version (made with a throwaway
#     self-signed certificate) is installed over it, and osslsigncode verifies
#     the module, the Standalone, the installer and the uninstaller it wrote (a
#     copy with one byte changed must fail). A silent uninstall leaves no file
#     and no uninstall key behind, but keeps the presets the user saved in
#     Documents and beside the factory presets.
# In both, the musicians' manual is checked: a section for every preset the
# render tool lists, and every picture it shows shipped beside it.
# Exits non-zero on any failure.
#
# Usage: [VELTRANO_WIN_BUILD=build-win] tests/packaging/windows-installer.sh BUILD
#        (BUILD: the Linux build; VELTRANO_WIN_BUILD: the Windows build whose
#        stage scripts/package.sh made and whose Vst3HostTests.exe is built;
#        ctest -L package runs this through scripts/test-package.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/packaging/common.sh

win_build=$(realpath -m "${VELTRANO_WIN_BUILD:-build-win}")
setup=$(realpath "dist/Veltrano-$version-win64-setup.exe")
zip=$(realpath "dist/Veltrano-$version-win64.zip")
stage=$win_build/package/stage
[ -f "$stage/Veltrano.exe" ] || { echo "no Windows stage in $stage: run scripts/package.sh first" >&2; exit 1; }
host_suite=$win_build/tests/host/vst3/Vst3HostTests.exe
[ -f "$host_suite" ] || { echo "no $host_suite: build the Windows Vst3HostTests first" >&2; exit 1; }

cleanup() {
    WINEPREFIX=$scratch/wine "$wineserver" -k >/dev/null 2>&1 || true
    remove_scratch
}
trap cleanup EXIT

# --- the zip ---------------------------------------------------------------------

unzip -Z1 "$zip" > "$scratch/zip-list.txt" || fail "the zip does not list"
mkdir "$scratch/zip"
unzip -q "$zip" manual.html 'manual-images/*' -d "$scratch/zip" || fail "the zip lacks the manual"
check_manual "$scratch/zip" "$scratch/zip-list.txt" "Windows zip"

# --- the installers under test -----------------------------------------------------

# The older release and the signed one are made as the release is, by the same
# script from the stage the release was made from.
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

# --- a fresh Wine prefix -------------------------------------------------------------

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

# Where the installer's folders are in this prefix, relative to C:\ (the
# installer runs for all users, in the 64-bit view).
win_folder() {
    case $1 in
        '$INSTDIR'*) echo "Program Files/Tarvo/Veltrano${1#'$INSTDIR'}" ;;
        '$COMMONFILES64'*) echo "Program Files/Common Files${1#'$COMMONFILES64'}" ;;
        '${PRESETS_DIR}'*) echo "ProgramData/VST3 Presets/Tarvo/Veltrano${1#'${PRESETS_DIR}'}" ;;
        *) echo "the test knows no installer folder $1" >&2; return 1 ;;
    esac | tr '\\' /
}
program_dir=$drive/$(win_folder '$INSTDIR')
shared_presets=$drive/$(win_folder '${PRESETS_DIR}')
user_presets="$drive/users/$(id -un)/Documents/VST3 Presets/Tarvo/Veltrano"
read -r bundle_staged bundle_folder < <(layout_of win vst3-bundle)
installed_module="$(win_folder "$bundle_folder")/$bundle_staged/Contents/x86_64-win/Veltrano.vst3"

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

# Every file of the stage FROM installed unchanged where the layout puts it,
# every layout line installed, and no other file in the folders the layout
# installs into but the uninstaller and the user's own presets (KEEP...).
check_installed_as_staged() {
    local from=$1 when=$2 what staged folder name file target differ=0 extra=0 files=0
    shift 2
    local -A expected=() keep=()
    local scanned=()
    for file in "$@"; do keep[$file]=1; done
    keep[$program_dir/uninstall.exe]=1
    while read -r what staged folder; do
        name=${staged%/}
        folder=$drive/$(win_folder "$folder")
        [ -e "$from/$name" ] || fail "$when: the stage lacks the layout's $what ($name)"
        while IFS= read -r file; do
            if [[ $staged == */ ]]; then target=$folder/${file#"$name"/}; else target=$folder/$file; fi
            expected[$target]=1
            files=$((files + 1))
            cmp -s "$from/$file" "$target" || { differ=$((differ + 1)); fail "$when: not installed as staged: $file"; }
        done < <(cd "$from" && find "$name" -type f)
        if [[ $staged == */ ]] || [ -f "$from/$name" ]; then scanned+=("$folder"); else scanned+=("$folder/$name"); fi
    done < <(layout_entries win)
    while IFS= read -r target; do
        [ -n "${expected[$target]:-}" ] || [ -n "${keep[$target]:-}" ] \
            || { extra=$((extra + 1)); fail "$when: installed but not in the layout: $target"; }
    done < <(find "${scanned[@]}" -type f 2>/dev/null | sort -u)
    echo "$when: $files staged files, $differ differ, $extra other files"
}

# --- the older release, then this one over it ------------------------------------------
# with presets the user saved in between: in Documents and beside the factory presets.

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

for f in "$installed_module" "$(win_folder '$INSTDIR')/uninstall.exe" \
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
VELTRANO_VST3_MODULE="C:/$installed_module" VELTRANO_VST3_PRESETS="C:/$(win_folder '${PRESETS_DIR}')" \
    timeout 600 "$wine" "$host_suite" --gtest_filter='-WindowsEditor.*' \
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
"$wine" "C:/$(win_folder '$INSTDIR')/uninstall.exe" /S > "$scratch/uninstall.log" 2>&1 || fail "the silent uninstall failed"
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

finish "Windows installer: all checks passed"
