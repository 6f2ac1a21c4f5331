#!/usr/bin/env bash
# Installs what is missing, configures build/ with the release preset and
# builds the targets named, or every target when none is.
# Usage: scripts/build.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build --preset release "${targets[@]}"
