#!/usr/bin/env bash
# Runs tests with ctest on a private virtual display (scripts/with-display.sh),
# as every test script does: a test preset, or a build folder's tests.
# Usage: scripts/run-suite.sh --preset NAME [ctest arguments...]
#        scripts/run-suite.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${1:-}" = --preset ] || set -- --test-dir "$@"
exec scripts/with-display.sh ctest --output-on-failure "$@"
