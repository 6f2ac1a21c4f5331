#!/usr/bin/env bash
# Builds and runs the whole test suite, on a private virtual display (editor
# and host tests open windows).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
build=build

scripts/run-suite.sh "$build" --timeout 600
