#!/usr/bin/env bash
# Tests the release files that scripts/package.sh left in dist/, as ctest's
# `package` tests (tests/packaging):
#   Package.debian-package     the Debian package's life: upgrade over an
#                              older release, the host suites on the installed
#                              copy, remove, reinstall, purge;
#   Package.windows-installer  the zip, and the installer under Wine: upgrade,
#                              signatures, the host suite, uninstall.
# Both check what is installed against plugin/packaging/layout.txt; they are
# the `package` test preset (ctest --preset package). Installing
# the .deb needs root (sudo when not root), and the package must not be
# installed already. Exits non-zero on any failure.
#
# Usage: scripts/test-package.sh [windows-build-dir] [deps-cache-dir]
#        (defaults: build-win, build-win-deps; the Linux build is build/; the
#        Windows stage is the one scripts/package.sh left in the Windows build)
set -euo pipefail
cd "$(dirname "$0")/.."

linux_build=build
win_build=$(realpath -m "${1:-build-win}")
deps=$(realpath -m "${2:-build-win-deps}")

scripts/install-deps.sh package-tests

# The host suites the tests run on the installed copies.
cmake --build "$linux_build" --target Vst3HostTests VeltranoHostTests
log=$(mktemp)
trap 'rm -f "$log"' EXIT
scripts/build-windows.sh "$win_build" "$deps" Vst3HostTests > "$log" 2>&1 || { cat "$log"; exit 1; }

VELTRANO_WIN_BUILD=$win_build ctest --preset package
