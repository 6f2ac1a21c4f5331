#!/usr/bin/env bash
# Runs a build's tests with ctest as every test script does: on a private
# virtual display (scripts/with-display.sh).
# Usage: scripts/run-suite.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

build="$1"
shift
exec scripts/with-display.sh ctest --test-dir "$build" --output-on-failure "$@"
