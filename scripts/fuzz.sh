#!/usr/bin/env bash
# Builds the saved-state fuzzer with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for a bounded time from the seed
# corpus in tests/fuzz/corpus (which it leaves as it is).
# Usage: scripts/fuzz.sh [seconds] [build-dir]   (defaults: 60, build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${2:-build-fuzz}

scripts/install-deps.sh
# clang and its libFuzzer runtime are only needed here.
for p in clang libclang-rt-14-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        as_root=()
        [ "$(id -u)" -eq 0 ] || as_root=(sudo)
        DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends clang libclang-rt-14-dev
        break
    fi
done
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELTRANO_SANITIZE=ON \
    -DVELTRANO_FUZZ=ON \
    -DVELTRANO_BUILD_BENCH=OFF \
    -DVELTRANO_BUILD_TOOLS=OFF
cmake --build "$build" --target StateFuzzer

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}

root=$PWD
mkdir -p "$build/fuzz-corpus"
cd "$build"
./tests/fuzz/StateFuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -dict="$root/tests/fuzz/state.dict" -artifact_prefix=fuzz- -print_final_stats=1 \
    fuzz-corpus "$root/tests/fuzz/corpus"
