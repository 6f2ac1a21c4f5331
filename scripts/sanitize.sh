#!/usr/bin/env bash
# Builds the unit and host suites with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them. The host suites load the plug-in
# built in the same directory, so the bundle they dlopen is instrumented too.
# Usage: scripts/sanitize.sh [build-dir]   (default: build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-asan}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELTRANO_SANITIZE=ON \
    -DVELTRANO_BUILD_BENCH=OFF \
    -DVELTRANO_BUILD_TOOLS=OFF
cmake --build "$build" --target ProcessorTests EditorTests Vst3HostTests VeltranoHostTests

# Any report fails the run; leaks are reported when a suite exits.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}

run=(ctest --test-dir "$build" --output-on-failure --timeout 900)
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
else
    "${run[@]}"
fi
