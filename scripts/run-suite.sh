#!/usr/bin/env bash
# Runs a build's tests with ctest as every test script does: on a private
# virtual display (scripts/with-display.sh), with VELTRANO_EXPECT_AVX2=1 when
# the CPU lists avx2, so that an AVX2 case skipped there fails instead.
# Usage: scripts/run-suite.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

build="$1"
shift
if grep -qw avx2 /proc/cpuinfo 2>/dev/null; then
    export VELTRANO_EXPECT_AVX2=1
fi
exec scripts/with-display.sh ctest --test-dir "$build" --output-on-failure "$@"
