#!/usr/bin/env bash
# One saved-state fuzzer for a bounded time, VELTRANO_FUZZ_SECONDS (default
# 60), from the seed corpus here, which it leaves as it is; what it finds
# grows FUZZER's own corpus in the working folder. A crash, leak, sanitizer
# report or broken check fails the run and leaves the input there as
# fuzz-NAME-crash-*.
# Usage: run.sh FUZZER
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fuzzer=$1
name=$(basename "$fuzzer")
seconds=${VELTRANO_FUZZ_SECONDS:-60}

corpus=fuzz-corpus-$name
mkdir -p "$corpus"
echo "== $name: $seconds s"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -dict="$here/state.dict" \
    -artifact_prefix="fuzz-$name-" -print_final_stats=1 "$corpus" "$here/corpus"
