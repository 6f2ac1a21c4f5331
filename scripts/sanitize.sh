#!/usr/bin/env bash
# Builds every test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, with libFuzzer's coverage instrumentation so that scripts/fuzz.sh
# reuses the same build, build-sanitize) and runs them. The host suites load
# the plug-in built in the same directory, so the bundle they open is
# instrumented too. The sanitizers' options are the test preset's.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset sanitize
# Everything the build defines, so that every test ctest lists has its program
# (the fuzzers too, which scripts/fuzz.sh then runs from this build).
cmake --build --preset sanitize
scripts/run-suite.sh --preset sanitize
