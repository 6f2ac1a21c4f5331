#!/usr/bin/env bash
# Builds the concurrency suite with ThreadSanitizer and runs it: audio,
# automation, state and editor threads at once. Any race report fails the run.
# Usage: scripts/tsan.sh [build-dir]   (default: build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-tsan}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELTRANO_TSAN=ON \
    -DVELTRANO_BUILD_BENCH=OFF \
    -DVELTRANO_BUILD_TOOLS=OFF
cmake --build "$build" --target ConcurrencyTests

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

run=(ctest --test-dir "$build" --output-on-failure --timeout 1200 -R '^(ThreadedHost|RealtimeWatchCheck)\.')
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
else
    "${run[@]}"
fi
