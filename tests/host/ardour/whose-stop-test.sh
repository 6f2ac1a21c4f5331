#!/usr/bin/env bash
# whose-stop.sh against backtraces of each kind of stop: Ardour's own hang and
# heap abort (both seen in Ardour 7.3's headless tools), and the plug-in's
# crash, its deadlock on the audio thread, its framework thread stuck in
# Xlib and a thread of its own waiting for itself to stop (Ardour's hang with
# that one thread added). The Ardour traces hold the plug-in's idle framework
# threads, as every trace of a loaded plug-in does.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

failures=0
while read -r fixture expected; do
    verdict="$("$here/whose-stop.sh" "$here/fixtures/$fixture" | head -1)"
    if [ "$verdict" = "$expected" ]; then
        echo "ok   $fixture: $verdict"
    else
        echo "FAIL $fixture: $verdict, expected $expected"
        failures=$((failures + 1))
    fi
done <<'TABLE'
ardour-hang.txt ardour
ardour-crash.txt ardour
plugin-crash.txt plug-in
plugin-hang.txt plug-in
plugin-thread-busy-hang.txt plug-in
plugin-thread-waits-on-itself-hang.txt plug-in
TABLE

# A trace that recorded no stop is an error, not a verdict.
if "$here/whose-stop.sh" /dev/null >/dev/null 2>&1; then
    echo "FAIL an empty trace got a verdict"
    failures=$((failures + 1))
fi
exit $((failures > 0))
