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
# VERSION is the project's (CMakeLists.txt). Installs the Debian packages it
# needs when they are missing.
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

scripts/install-deps.sh packaging

# --- builds -----------------------------------------------------------------

# Only what goes into the packages (the tests are scripts/test.sh's business).
scripts/build.sh Veltrano_VST3 Veltrano_LV2 Veltrano_Standalone veltrano-render veltrano-manual-tables VeltranoFactoryPresets VeltranoIcons
scripts/build-windows.sh "$win_build" "$deps"

version=$(cat "$linux_build/plugin/packaging/version")
[ -n "$version" ] || { echo "no version in the build folder" >&2; exit 1; }
artefacts=$linux_build/plugin/Veltrano_artefacts/Release
win_artefacts=$win_build/plugin/Veltrano_artefacts/Release
presets=$linux_build/presets
icons=$linux_build/plugin/packaging/icons
manual=$linux_build/manual

# The manual, its preset pictures drawn by the render tool just built.
scripts/build-manual.sh "$linux_build/tools/veltrano-render" "$manual"

rm -rf "$dist"
mkdir -p "$dist"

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

install -d "$pkg/usr/bin" "$pkg/usr/lib/vst3" "$pkg/usr/lib/lv2" \
    "$pkg/usr/share/vst3/presets/Tarvo/Veltrano" "$pkg/usr/share/man/man1" "$pkg/usr/share/doc/veltrano"
install -m 755 "$artefacts/Standalone/Veltrano" "$pkg/usr/bin/veltrano"
install -m 755 "$linux_build/tools/veltrano-render" "$pkg/usr/bin/veltrano-render"
cp -R "$artefacts/VST3/Veltrano.vst3" "$pkg/usr/lib/vst3/"
cp -R "$artefacts/LV2/Veltrano.lv2" "$pkg/usr/lib/lv2/"
# The factory presets join the presets the framework declares in the manifest.
install -m 644 "$presets/lv2/factory-presets.ttl" "$pkg/usr/lib/lv2/Veltrano.lv2/"
cat "$presets/lv2/manifest.ttl" >> "$pkg/usr/lib/lv2/Veltrano.lv2/manifest.ttl"
install -m 644 "$presets"/vst3/*.vstpreset "$pkg/usr/share/vst3/presets/Tarvo/Veltrano/"

install -D -m 644 "$packaging/debian/veltrano.desktop" "$pkg/usr/share/applications/veltrano.desktop"
for icon in "$icons"/veltrano-*.png; do
    size=$(basename "$icon" .png | sed 's/^veltrano-//')
    install -D -m 644 "$icon" "$pkg/usr/share/icons/hicolor/${size}x${size}/apps/veltrano.png"
done

# The render tool's manual is its own --help, so the two cannot drift apart.
help2man --no-info --version-string="$version" \
    --name="render audio files through the Veltrano vibrato" \
    --output="$pkg/usr/share/man/man1/veltrano-render.1" "$linux_build/tools/veltrano-render"
install -m 644 "$packaging/debian/veltrano.1" "$pkg/usr/share/man/man1/veltrano.1"

install -m 644 "$packaging/debian/copyright" "$pkg/usr/share/doc/veltrano/copyright"
install -m 644 THIRD-PARTY-NOTICES "$pkg/usr/share/doc/veltrano/THIRD-PARTY-NOTICES"
install -m 644 "$work/debian/changelog" "$pkg/usr/share/doc/veltrano/changelog.Debian"
install -m 644 "$manual/manual.html" "$pkg/usr/share/doc/veltrano/manual.html"
install -d "$pkg/usr/share/doc/veltrano/manual-images"
install -m 644 "$manual"/manual-images/*.png "$pkg/usr/share/doc/veltrano/manual-images/"
gzip -9n "$pkg/usr/share/man/man1/"*.1 "$pkg/usr/share/doc/veltrano/changelog.Debian" \
    "$pkg/usr/share/doc/veltrano/THIRD-PARTY-NOTICES"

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
rm -rf "$win_build/package"
mkdir -p "$stage/presets"
cp -R "$win_artefacts/VST3/Veltrano.vst3" "$stage/"
cp "$win_artefacts/Standalone/Veltrano.exe" "$stage/"
# The cross-built Standalone keeps its debugging sections; users need none.
x86_64-w64-mingw32-strip --strip-debug "$stage/Veltrano.exe"
sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"
sed 's/$/\r/' THIRD-PARTY-NOTICES > "$stage/THIRD-PARTY-NOTICES.txt"
cp -R "$manual/manual.html" "$manual/manual-images" "$stage/"
cp "$presets"/vst3/*.vstpreset "$stage/presets/"

# With a certificate (scripts/sign-windows.sh) this signs the stage's module
# and Standalone, so the zip below carries the signed files too.
scripts/make-installer.sh "$stage" "$version" "$dist/Veltrano-$version-win64-setup.exe"

zip_root=$win_build/package/zip
mkdir -p "$zip_root/Presets"
cp -R "$stage/Veltrano.vst3" "$stage/Veltrano.exe" "$stage/LICENSE.txt" "$stage/THIRD-PARTY-NOTICES.txt" \
    "$stage/manual.html" "$stage/manual-images" "$zip_root/"
cp "$stage"/presets/*.vstpreset "$zip_root/Presets/"
(cd "$zip_root" && zip -X -q -r "$dist/Veltrano-$version-win64.zip" .)

# --- checksums -----------------------------------------------------------------

(cd "$dist" && sha256sum "$(basename "$deb")" "Veltrano-$version-win64-setup.exe" "Veltrano-$version-win64.zip" > SHA256SUMS)

echo
ls -l "$dist"
