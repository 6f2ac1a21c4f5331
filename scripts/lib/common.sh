# Helpers every script here shares. Source it after `cd` to the repository:
#   source scripts/lib/common.sh

# Commands that change the system (apt, dpkg) run through sudo unless this
# shell already is root: "${as_root[@]}" apt-get ...
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# Wine's programs: Debian puts wine64 and wineserver outside PATH unless the
# wine package (not only wine64) is installed.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# A script that checks many things reports every failure, not only the first:
# `fail "what went wrong"` counts it, `finish "what passed"` ends the script,
# non-zero when anything failed.
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$*"
}
