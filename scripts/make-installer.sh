#!/usr/bin/env bash
# Makes the Windows installer from a stage folder, the one way both the
# release (scripts/package.sh) and the installer's test
# (tests/packaging/windows-installer.sh, which builds an older release from a
# copy of the stage) make it.
#
# STAGE holds what the layout's win lines name (plugin/packaging/layout.txt).
# The installer's and the uninstaller's file lists are written here from the
# layout and what the stage holds, so that the uninstaller removes exactly what
# was installed and never a preset the user saved beside the factory presets.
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
source "$scripts/lib/layout.sh"
stage=$(realpath "$1")
version=$2
outfile=$(realpath -m "$3")

[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "the version must be x.y.z: $version" >&2; exit 2; }
[ -f "$stage/Veltrano.vst3/Contents/x86_64-win/Veltrano.vst3" ] || { echo "no module in the stage" >&2; exit 1; }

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
install_list=$lists/install-files.nsh
uninstall_list=$lists/uninstall-files.nsh
: > "$install_list"
: > "$uninstall_list"
out_path=
while read -r what staged folder; do
    name=${staged%/}
    [ -e "$stage/$name" ] || { echo "not in the stage: $name" >&2; exit 1; }
    if [ "$folder" != "$out_path" ]; then
        echo "SetOutPath \"$folder\"" >> "$install_list"
        out_path=$folder
    fi
    if [[ $staged == */ ]]; then
        files=0
        while IFS= read -r file; do
            echo "File \"\${STAGE}\\$name\\$file\"" >> "$install_list"
            echo "Delete \"$folder\\$file\"" >> "$uninstall_list"
            files=$((files + 1))
        done < <(cd "$stage/$name" && find . -maxdepth 1 -type f | sed 's|^\./||' | sort)
        [ "$files" -gt 0 ] || { echo "no files in the stage's $name" >&2; exit 1; }
    elif [ -d "$stage/$name" ]; then
        echo "File /r \"\${STAGE}\\$name\"" >> "$install_list"
        echo "RMDir /r \"$folder\\$name\"" >> "$uninstall_list"
    else
        echo "File \"\${STAGE}\\$name\"" >> "$install_list"
        echo "Delete \"$folder\\$name\"" >> "$uninstall_list"
    fi
    [ "$what" != vst3-bundle ] || echo "!define BUNDLE_DIR \"$folder\\$name\"" > "$lists/bundle.nsh"
done < <(layout_entries win)
[ -f "$lists/bundle.nsh" ] || { echo "the layout has no win vst3-bundle" >&2; exit 1; }

mkdir -p "$(dirname "$outfile")"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DLISTS="$lists" -DOUTFILE="$outfile" "${signing[@]}" \
    "$scripts/../plugin/packaging/windows/Veltrano.nsi"
