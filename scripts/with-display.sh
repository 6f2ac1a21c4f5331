#!/usr/bin/env bash
# Runs a command on a private virtual X server, never on the desktop's own
# display: the pixel tests must not depend on a desktop's scale or windows.
# Xvfb picks a display number no other server holds and reports it once it
# accepts clients (-displayfd), so runs side by side never share a display.
# The server stops when the command ends; the command's status is returned.
# Usage: [VELTRANO_SCREEN=WxHxD] scripts/with-display.sh command [arguments...]
set -euo pipefail

command -v Xvfb >/dev/null || { echo "Xvfb is missing: scripts/install-deps.sh installs it (package xvfb)" >&2; exit 1; }

work="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 "${VELTRANO_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

for ((waited = 0; waited < 200; waited++)); do
    [ -s "$work/display" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb gave no display number within 10 s" >&2; exit 1; }

status=0
DISPLAY=":$(head -1 "$work/display")" "$@" || status=$?
exit $status
