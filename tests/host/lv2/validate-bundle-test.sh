#!/usr/bin/env bash
# validate-bundle.sh passes the built bundle and fails each way a bundle can
# be broken: a file that does not parse, a port whose index is not a number,
# a file the checker cannot find, and no description at all.
#
#   validate-bundle-test.sh path/to/Veltrano.lv2
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bundle="$1"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
check() {
    local name=$1 expected=$2 copy="$work/$1/Veltrano.lv2"
    mkdir -p "$copy"
    cp "$bundle"/*.ttl "$copy/"
    shift 2
    (cd "$copy" && eval "$*")
    local verdict=pass
    "$here/validate-bundle.sh" "$copy" >"$work/$name.log" 2>&1 || verdict=fail
    if [ "$verdict" = "$expected" ]; then
        echo "ok   $name: ${verdict}"
    else
        echo "FAIL $name: ${verdict}, expected ${expected}"
        cat "$work/$name.log"
        failures=$((failures + 1))
    fi
}

check intact pass true
check unparsable fail 'echo "<urn:a> <urn:b> garbage" >> dsp.ttl'
check port-index-not-a-number fail "echo '<urn:tarvo:veltrano> <http://lv2plug.in/ns/lv2core#port> [ <http://lv2plug.in/ns/lv2core#index> \"first\" ] .' >> dsp.ttl"
check dangling-file fail 'ln -s /nonexistent missing.ttl'
check no-description fail 'rm -f ./*.ttl'
exit $((failures > 0))
