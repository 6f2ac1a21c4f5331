#!/usr/bin/env bash
# Builds the concurrency suite with ThreadSanitizer and runs it: audio,
# automation, state and editor threads at once, host threads taking the
# message manager lock, and the built VST3 module re-activated on one thread
# while another processes. Any race report fails the run.
# Usage: scripts/tsan.sh [build-dir]   (default: build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-tsan}

scripts/install-deps.sh
cmake --preset tsan -B "$build"
cmake --build "$build" --target ConcurrencyTests Vst3HostTests

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

scripts/run-suite.sh "$build" --timeout 1200 \
    -R '^(ThreadedHost|RealtimeWatchCheck|MessageThreadLock|ReactivationRace)\.'
