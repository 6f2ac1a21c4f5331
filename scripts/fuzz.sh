#!/usr/bin/env bash
# Builds the saved-state fuzzers (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting from
# the seed corpus in tests/fuzz/corpus, which it leaves as it is. One target
# loads states into the processor, the other into the built VST3 module
# through IComponent::setState. A crash, leak, sanitizer report or broken
# check fails the run and leaves the input as fuzz-<target>-crash-* in the
# build directory.
# Usage: scripts/fuzz.sh [seconds-per-target] [build-dir]   (defaults: 60, build-sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${2:-build-sanitize}
source scripts/sanitizer-env.sh

scripts/install-deps.sh
configure_sanitized_build "$build"
cmake --build "$build" --target StateFuzzer Vst3StateFuzzer

root=$PWD
cd "$build"
for target in StateFuzzer Vst3StateFuzzer; do
    corpus=fuzz-corpus-$target
    mkdir -p "$corpus"
    echo "== $target: $seconds s"
    ./tests/fuzz/$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -dict="$root/tests/fuzz/state.dict" -artifact_prefix="fuzz-$target-" -print_final_stats=1 \
        "$corpus" "$root/tests/fuzz/corpus"
done
