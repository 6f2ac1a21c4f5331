#!/usr/bin/env bash
# Runs a command on the current display, or on a virtual X server when there
# is none (CI, a shell over ssh): the editor and host suites open windows.
# Usage: scripts/with-display.sh command [arguments...]
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
