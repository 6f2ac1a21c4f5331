#!/usr/bin/env bash
# Builds the saved-state fuzzers (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-sanitize) and runs each for a bounded
# time (tests/fuzz/run.sh). One target loads states into the processor, the
# other into the built VST3 module through IComponent::setState. A crash,
# leak, sanitizer report or broken check fails the run and leaves the input
# as fuzz-<target>-crash-* in the build directory.
# Usage: scripts/fuzz.sh [seconds-per-target]   (default: 60)
set -euo pipefail
cd "$(dirname "$0")/.."

export VELTRANO_FUZZ_SECONDS=${1:-60}

scripts/install-deps.sh
cmake --preset sanitize
cmake --build --preset sanitize --target StateFuzzer Vst3StateFuzzer
# Each run's own time, and a little for starting and stopping.
ctest --preset fuzz --timeout $((VELTRANO_FUZZ_SECONDS + 300))
