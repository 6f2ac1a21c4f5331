#!/usr/bin/env bash
# Makes the Windows installer from a stage folder, the one way both the
# release (scripts/package.sh) and the installer tests (scripts/test-package.sh,
# which builds an older release from a copy of the stage) make it.
#
# STAGE holds Veltrano.vst3\ (the bundle), Veltrano.exe, LICENSE.txt,
# THIRD-PARTY-NOTICES.txt, manual.html, manual-images\*.png and
# presets\*.vstpreset. The installer's lists of preset files are written here
# from what the stage holds, so that its uninstaller removes exactly what it
# installed and never a preset the user saved beside them.
#
# With VELTRANO_SIGN_CERT and VELTRANO_SIGN_KEY set (scripts/sign-windows.sh),
# the stage's module and Standalone are signed in place first (so whatever is
# made from the stage afterwards carries the signed files), and makensis signs
# the uninstaller and the installer it writes. Without them nothing is signed.
#
# Usage: scripts/make-installer.sh STAGE VERSION OUTFILE
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 STAGE VERSION OUTFILE" >&2; exit 2; }
scripts=$(cd "$(dirname "$0")" && pwd)
stage=$(realpath "$1")
version=$2
outfile=$(realpath -m "$3")

[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "the version must be x.y.z: $version" >&2; exit 2; }
for f in Veltrano.vst3/Contents/x86_64-win/Veltrano.vst3 Veltrano.exe LICENSE.txt THIRD-PARTY-NOTICES.txt manual.html; do
    [ -f "$stage/$f" ] || { echo "not in the stage: $f" >&2; exit 1; }
done
compgen -G "$stage/presets/*.vstpreset" > /dev/null || { echo "no presets in the stage" >&2; exit 1; }

signing=()
if [ -n "${VELTRANO_SIGN_CERT:-}" ] || [ -n "${VELTRANO_SIGN_KEY:-}" ]; then
    [ -n "${VELTRANO_SIGN_CERT:-}" ] && [ -n "${VELTRANO_SIGN_KEY:-}" ] \
        || { echo "signing needs both VELTRANO_SIGN_CERT and VELTRANO_SIGN_KEY" >&2; exit 2; }
    VELTRANO_SIGN_CERT=$(realpath "$VELTRANO_SIGN_CERT")
    VELTRANO_SIGN_KEY=$(realpath "$VELTRANO_SIGN_KEY")
    export VELTRANO_SIGN_CERT VELTRANO_SIGN_KEY
    "$scripts/sign-windows.sh" "$stage/Veltrano.vst3/Contents/x86_64-win/Veltrano.vst3" "$stage/Veltrano.exe"
    signing=(-DSIGN="$scripts/sign-windows.sh")
    echo "signing with $(openssl x509 -noout -subject -in "$VELTRANO_SIGN_CERT")"
fi

lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT
: > "$lists/presets-install.nsh"
: > "$lists/presets-uninstall.nsh"
for preset in "$stage"/presets/*.vstpreset; do
    name=$(basename "$preset")
    echo "File \"\${STAGE}\\presets\\$name\"" >> "$lists/presets-install.nsh"
    echo "Delete \"\${PRESETS_DIR}\\$name\"" >> "$lists/presets-uninstall.nsh"
done

mkdir -p "$(dirname "$outfile")"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DLISTS="$lists" -DOUTFILE="$outfile" "${signing[@]}" \
    "$scripts/../plugin/packaging/windows/Veltrano.nsi"
