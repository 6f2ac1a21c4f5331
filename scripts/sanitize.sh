#!/usr/bin/env bash
# Builds every test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, with libFuzzer's coverage instrumentation so that scripts/fuzz.sh
# reuses the same build) and runs them. The host suites load the plug-in built
# in the same directory, so the bundle they open is instrumented too.
# Usage: scripts/sanitize.sh [build-dir]   (default: build-sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-sanitize}
source scripts/sanitizer-env.sh

scripts/install-deps.sh
configure_sanitized_build "$build"
# Everything the build defines, so that every test ctest lists has its program
# (the fuzzers too, which scripts/fuzz.sh then runs from this build).
cmake --build "$build"

scripts/run-suite.sh "$build" --timeout 1200
