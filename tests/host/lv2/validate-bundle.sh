#!/usr/bin/env bash
# Checks the bundle's description with lv2_validate (sord_validate against the
# LV2 schemas lv2-dev installs) and the RDF vocabularies lv2-dev ships with
# them (doap, foaf, rdfs, ...), so that domain and range errors count too.
#
#   validate-bundle.sh path/to/Veltrano.lv2
set -euo pipefail

bundle="$1"
schemas=/usr/lib/lv2/schemas.lv2

for tool in lv2_validate sord_validate; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: scripts/install-deps.sh installs it (packages lv2-dev and sordi)" >&2
        exit 1
    fi
done
[ -d "$schemas" ] || { echo "$schemas is missing: install lv2-dev" >&2; exit 1; }

output="$(lv2_validate "$schemas"/*.ttl "$bundle"/*.ttl 2>&1)" || true
echo "$output"

# sord_validate reports each problem on a line starting "error: ".
if grep -q '^error: ' <<<"$output"; then
    echo "the bundle's description has errors" >&2
    exit 1
fi
echo "no errors in $(ls "$bundle"/*.ttl | wc -l) files of $bundle"
