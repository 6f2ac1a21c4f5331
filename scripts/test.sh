#!/usr/bin/env bash
# Builds and runs the whole test suite, on a private virtual display (editor
# and host tests open windows).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
scripts/run-suite.sh --preset release
