#!/usr/bin/env bash
# Builds the concurrency suite with ThreadSanitizer (build-tsan) and runs it:
# audio, automation, state and editor threads at once, host threads taking
# the message manager lock, and the built VST3 module re-activated on one
# thread while another processes. Any race report fails the run. The cases
# and the sanitizer's options are the test preset's.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset tsan
cmake --build --preset tsan --target ConcurrencyTests Vst3HostTests
scripts/run-suite.sh --preset tsan
