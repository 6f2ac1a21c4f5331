#!/usr/bin/env bash
# Builds and runs the whole test suite. Editor and host tests need a display:
# without one they run under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
build=build

scripts/with-display.sh ctest --test-dir "$build" --output-on-failure --timeout 600
