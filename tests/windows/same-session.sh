#!/usr/bin/env bash
# One fixed host session run against the Linux module and against the Windows
# module under Wine: their outputs (audio, state bytes, value texts) must be
# identical.
# Usage: same-session.sh WORK_FOLDER LINUX_SCENARIO_DUMP WINE WINDOWS_SCENARIO_DUMP
set -euo pipefail
work=$1 linux_dump=$2 wine=$3 windows_dump=$4
[ -x "$linux_dump" ] || { echo "missing $linux_dump: build the Linux release build's Vst3ScenarioDump first" >&2; exit 1; }

mkdir -p "$work"
linux=$work/linux.txt
windows=$work/windows.txt
rm -f "$linux" "$windows"
"$linux_dump" "$linux"
"$wine" "$windows_dump" "Z:$windows"

if ! cmp -s "$linux" "$windows"; then
    diff "$linux" "$windows" | head -n 40 || true
    echo "the Windows module's session differs from the Linux module's in $(diff "$linux" "$windows" | grep -c '^<' || true) lines" >&2
    exit 1
fi
echo "Session output identical on Linux and Windows ($(wc -l < "$linux") lines)"
