#!/usr/bin/env bash
# Builds and runs the whole test suite. Editor and host tests need a display:
# without one they run under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
build=build

run=(ctest --test-dir "$build" --output-on-failure --timeout 600)
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
else
    "${run[@]}"
fi
