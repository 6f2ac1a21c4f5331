#!/usr/bin/env bash
# Runs a command on the current X display with a window manager (openbox)
# managing it, as on a desktop: new windows get frames and the keyboard focus.
# The window manager stops when the command ends; its status is returned.
#
#   with-window-manager.sh COMMAND [ARGUMENTS...]
set -euo pipefail

command -v openbox >/dev/null || { echo "openbox is missing: run scripts/install-deps.sh" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run under scripts/with-display.sh" >&2; exit 1; }

work="$(mktemp -d)"
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true; wait "$manager" 2>/dev/null || true; rm -rf "$work"' EXIT

# A window manager announces itself on the root window once it manages it.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "openbox did not start within 10 s:" >&2
    cat "$work/openbox.log" >&2
    exit 1
fi

status=0
"$@" || status=$?
exit $status
