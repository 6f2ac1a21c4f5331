#!/usr/bin/env bash
# Wine for the Windows build's tests (tests/windows/CMakeLists.txt), in the
# prefix the test's environment names (WINEPREFIX and the rest):
#   wine.sh prefix WINE      makes the prefix, unless it is made already
#   wine.sh stop WINE        stops the prefix's server
#   wine.sh display [--dpi N] WINE PROGRAM [ARGUMENTS...]
#                            runs a Windows program with windows on a private
#                            virtual display, at Windows' DPI setting N (96
#                            again afterwards)
# The program's status is returned.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/lib/common.sh"

mode=$1
shift
dpi=
if [ "$mode" = display ] && [ "${1:-}" = --dpi ]; then
    dpi=$2
    shift 2
fi
wine=$1
shift

set_dpi() {
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f > /dev/null
    "$wineserver" -w
}

case "$mode" in
    prefix)
        [ -f "$WINEPREFIX/system.reg" ] && exit 0
        "$wine" wineboot -i
        # wineboot returns before the prefix's services have finished setting
        # it up; a program started meanwhile may find no desktop to attach a
        # window to.
        "$wineserver" -w
        ;;
    stop)
        "$wineserver" -k 2> /dev/null || true
        ;;
    display)
        if [ -n "$dpi" ]; then
            set_dpi "$dpi"
            trap 'set_dpi 96' EXIT
        fi
        # A server still lingering after a program run without a display
        # would take this program too, and give its windows no display to
        # appear on; Wine's own processes on the display end with it.
        "$wineserver" -k 2> /dev/null || true
        status=0
        "$root/scripts/with-display.sh" sh -c '"$@"; status=$?; "$0" -k; exit $status' "$wineserver" "$wine" "$@" || status=$?
        exit $status
        ;;
    *)
        echo "wine.sh: no mode '$mode' (prefix, stop, display)" >&2
        exit 2
        ;;
esac
