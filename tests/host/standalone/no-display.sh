#!/usr/bin/env bash
# The Standalone started where there is no display at all (DISPLAY unset, as
# on a headless machine or over a plain ssh session): the framework then
# reports no display, and the program must keep running rather than crash
# while it places its window.
#
#   no-display.sh STANDALONE_PROGRAM
set -euo pipefail

program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" "$program" >"$work/standalone.log" 2>&1 &
standalone=$!
# A crash comes within the first second; three leave room for a slow machine.
for _ in $(seq 30); do
    sleep 0.1
    kill -0 $standalone 2>/dev/null || break
done
if ! kill -0 $standalone 2>/dev/null; then
    status=0
    wait $standalone || status=$?
    echo "FAILED: the program ended (status $status) without a display:" >&2
    cat "$work/standalone.log" >&2
    exit 1
fi
kill $standalone
wait $standalone 2>/dev/null || true
echo "the program ran for 3 s without a display"
