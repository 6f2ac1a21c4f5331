#!/usr/bin/env bash
# The Linux editor's pictures for the Windows suite to compare its own with,
# taken afresh into FOLDER by the Linux host-level suite on a private display.
# Usage: linux-captures.sh FOLDER WITH_DISPLAY LINUX_VST3_HOST_TESTS [ARGUMENTS...]
set -euo pipefail
folder=$1
with_display=$2
shift 2
[ -x "$1" ] || { echo "missing $1: build the Linux release build's Vst3HostTests first" >&2; exit 1; }

rm -rf "$folder"
mkdir -p "$folder"
VELTRANO_EDITOR_CAPTURES=$folder exec "$with_display" "$@"
