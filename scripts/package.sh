#!/usr/bin/env bash
# Builds what is needed (reusing the existing build folders) and leaves the
# release files in dist/:
#   veltrano_VERSION-1_amd64.deb       the Debian package, made with dpkg's
#                                      own tools and checked with lintian;
#   Veltrano-VERSION-win64-setup.exe   the Windows installer (NSIS);
#   Veltrano-VERSION-win64.zip         the same files for unpacking by hand;
# each with the musicians' manual (scripts/build-manual.sh);
#   SHA256SUMS                         over the three.
# The installer is made by scripts/make-installer.sh. When VELTRANO_SIGN_CERT
# and VELTRANO_SIGN_KEY name a code-signing certificate and its key (PEM;
# VELTRANO_SIGN_PASSWORD for a key with a password), the Windows module, the
# Standalone, the installer and its uninstaller are signed (Authenticode,
# SHA-256, scripts/sign-windows.sh), in the installer and in the zip alike;
# without them everything is built unsigned.
# Where each file goes is plugin/packaging/layout.txt. VERSION is the
# project's (CMakeLists.txt). Installs the Debian packages it needs when they
# are missing.
#
# Usage: scripts/package.sh [windows-build-dir] [deps-cache-dir]
#        (defaults: build-win, build-win-deps; the Linux build is build/, as
#        scripts/build.sh makes it)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

linux_build=$root/build
win_build=$(realpath -m "${1:-build-win}")
deps=$(realpath -m "${2:-build-win-deps}")
dist=$root/dist
packaging=$root/plugin/packaging
source scripts/lib/layout.sh

scripts/install-deps.sh packaging

# --- builds -----------------------------------------------------------------

# Only what goes into the packages (the tests are scripts/test.sh's business).
scripts/build.sh Veltrano_VST3 Veltrano_LV2 Veltrano_Standalone veltrano-render veltrano-manual-tables VeltranoFactoryPresets VeltranoIcons
scripts/build-windows.sh "$win_build" "$deps"

version=$(cat "$linux_build/plugin/packaging/version")
[ -n "$version" ] || { echo "no version in the build folder" >&2; exit 1; }
presets=$linux_build/presets
icons=$linux_build/plugin/packaging/icons
manual=$linux_build/manual
render_tool=$linux_build/tools/veltrano-render

# The manual, its preset pictures drawn by the render tool just built.
scripts/build-manual.sh "$render_tool" "$manual"

rm -rf "$dist"
mkdir -p "$dist"

# place DEST SOURCE...: copies as a layout line says, into a DEST folder that
# ends in /, compressed for a DEST that ends in .gz, a folder as a whole.
place() {
    local dest=$1 src
    shift
    if [[ $dest == */ ]]; then
        mkdir -p "$dest"
        for src in "$@"; do cp "$src" "$dest"; done
    else
        [ $# -eq 1 ] || { echo "the layout puts $# files at $dest" >&2; exit 1; }
        mkdir -p "$(dirname "$dest")"
        if [[ $dest == *.gz ]]; then
            gzip -9n -c "$1" > "$dest"
        else
            cp -R "$1" "$dest"
        fi
    fi
}

# --- the Debian package -------------------------------------------------------
# A throwaway source folder in the layout dpkg's tools expect: debian/control
# and debian/changelog describe the package, debian/veltrano is its tree.

work=$linux_build/deb
rm -rf "$work"
mkdir -p "$work/debian"
pkg=$work/debian/veltrano
cp "$packaging/debian/control" "$work/debian/control"

maintainer=$(sed -n 's/^Maintainer: //p' "$packaging/debian/control")
release_date=$(date -R -d "@$(git log -1 --format=%ct 2>/dev/null || date +%s)")
cat > "$work/debian/changelog" <<CHANGELOG
veltrano ($version-1) unstable; urgency=medium

  * Release $version.

 -- $maintainer  $release_date
CHANGELOG

# The render tool's manual is its own --help, so the two cannot drift apart.
help2man --no-info --version-string="$version" \
    --name="render audio files through the Veltrano vibrato" \
    --output="$work/veltrano-render.1" "$render_tool"

(
    source "$linux_build/artefacts.sh"
    while read -r what path; do
        case $what in
            standalone) place "$pkg/$path" "$standalone_program" ;;
            render-tool) place "$pkg/$path" "$render_tool" ;;
            vst3-bundle) place "$pkg/$path" "$vst3_bundle" ;;
            lv2-bundle) place "$pkg/$path" "$lv2_bundle" ;;
            # The factory presets join the presets the framework declares in the manifest.
            lv2-presets)
                place "$pkg/$path" "$presets/lv2/factory-presets.ttl"
                cat "$presets/lv2/manifest.ttl" >> "$(dirname "$pkg/$path")/manifest.ttl"
                ;;
            vst3-presets) place "$pkg/$path" "$presets"/vst3/*.vstpreset ;;
            desktop-entry) place "$pkg/$path" "$packaging/debian/veltrano.desktop" ;;
            icons)
                for icon in "$icons"/veltrano-*.png; do
                    size=$(basename "$icon" .png | sed 's/^veltrano-//')
                    place "$pkg/${path//\{size\}/$size}" "$icon"
                done
                ;;
            render-manpage) place "$pkg/$path" "$work/veltrano-render.1" ;;
            manpage) place "$pkg/$path" "$packaging/debian/veltrano.1" ;;
            copyright) place "$pkg/$path" "$packaging/debian/copyright" ;;
            notices) place "$pkg/$path" THIRD-PARTY-NOTICES ;;
            changelog) place "$pkg/$path" "$work/debian/changelog" ;;
            manual) place "$pkg/$path" "$manual/manual.html" ;;
            manual-images) place "$pkg/$path" "$manual"/manual-images/*.png ;;
            *) echo "the layout names a Debian file this script does not know: $what" >&2; exit 1 ;;
        esac
    done < <(layout_entries deb)
)

# What dh_strip and dh_fixperms would do: no symbols or build notes in the
# shipped objects, and the permissions Debian expects.
elves=()
while IFS= read -r -d '' f; do
    if [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ]; then elves+=("$f"); fi
done < <(find "$pkg" -type f -print0)
strip --remove-section=.comment --remove-section=.note --strip-unneeded "${elves[@]}"
find "$pkg" -type d -exec chmod 755 {} +
find "$pkg" -type f -exec chmod 644 {} +
chmod 755 "$pkg/usr/bin/"*

# Dependencies and the computed control fields come from dpkg's tools.
(
    cd "$work"
    mkdir -p debian/veltrano/DEBIAN
    dpkg-shlibdeps -Tdebian/veltrano.substvars "${elves[@]#$work/}"
    dpkg-gencontrol -pveltrano -Pdebian/veltrano -Tdebian/veltrano.substvars
    (cd debian/veltrano && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
    chmod 644 debian/veltrano/DEBIAN/control debian/veltrano/DEBIAN/md5sums
)
deb=$dist/veltrano_${version}-1_$(dpkg-architecture -qDEB_HOST_ARCH).deb
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb"

echo "--- lintian"
lintian --fail-on error --info "$deb" | tee "$work/lintian.txt"

# --- the Windows installer and zip -------------------------------------------

stage=$win_build/package/stage
texts=$win_build/package/texts
rm -rf "$win_build/package"
mkdir -p "$stage" "$texts"
# Windows' own line ends for the texts its users open.
sed 's/$/\r/' LICENSE > "$texts/LICENSE.txt"
sed 's/$/\r/' THIRD-PARTY-NOTICES > "$texts/THIRD-PARTY-NOTICES.txt"
(
    source "$win_build/artefacts.sh"
    while read -r what staged _; do
        case $what in
            vst3-bundle) place "$stage/$staged" "$vst3_bundle" ;;
            standalone)
                place "$stage/$staged" "$standalone_program"
                # The cross-built Standalone keeps its debugging sections; users need none.
                x86_64-w64-mingw32-strip --strip-debug "$stage/$staged"
                ;;
            license) place "$stage/$staged" "$texts/LICENSE.txt" ;;
            notices) place "$stage/$staged" "$texts/THIRD-PARTY-NOTICES.txt" ;;
            manual) place "$stage/$staged" "$manual/manual.html" ;;
            manual-images) place "$stage/$staged" "$manual/manual-images" ;;
            vst3-presets) place "$stage/$staged" "$presets"/vst3/*.vstpreset ;;
            *) echo "the layout names a Windows file this script does not know: $what" >&2; exit 1 ;;
        esac
    done < <(layout_entries win)
)

# With a certificate (scripts/sign-windows.sh) this signs the stage's module
# and Standalone, so the zip below carries the signed files too.
scripts/make-installer.sh "$stage" "$version" "$dist/Veltrano-$version-win64-setup.exe"

# The zip holds the stage as it is, its presets in a folder of their own name.
zip_root=$win_build/package/zip
mkdir -p "$zip_root"
cp -R "$stage/." "$zip_root/"
read -r presets_staged _ < <(layout_of win vst3-presets)
mv "$zip_root/${presets_staged%/}" "$zip_root/Presets"
(cd "$zip_root" && zip -X -q -r "$dist/Veltrano-$version-win64.zip" .)

# --- checksums -----------------------------------------------------------------

(cd "$dist" && sha256sum "$(basename "$deb")" "Veltrano-$version-win64-setup.exe" "Veltrano-$version-win64.zip" > SHA256SUMS)

echo
ls -l "$dist"
