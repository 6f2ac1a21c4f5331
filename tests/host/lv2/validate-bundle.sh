#!/usr/bin/env bash
# Checks the bundle's description with lv2_validate (sord_validate against the
# LV2 schemas lv2-dev installs) and the RDF vocabularies lv2-dev ships with
# them (doap, foaf, rdfs, ...), so that domain and range errors count too.
# Fails when the checker fails, reports any error (a schema violation, a file
# it cannot read or parse) or skips one of the bundle's files, and when the
# bundle has no description at all.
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

shopt -s nullglob
files=("$bundle"/*.ttl)
if [ ${#files[@]} -eq 0 ] || [ ! -e "$bundle/manifest.ttl" ]; then
    echo "$bundle has no manifest.ttl: nothing to validate" >&2
    exit 1
fi

status=0
output="$(lv2_validate "$schemas"/*.ttl "${files[@]}" 2>&1)" || status=$?
echo "$output"

# sord_validate reports a problem on a line starting "error" ("error: ...",
# "error reading ..."), and passes over a file it cannot open as "Skipping".
problems="$(grep -E '^error' <<<"$output" || true)"
skipped="$(grep -F "Skipping file $bundle/" <<<"$output" || true)"
if [ $status -ne 0 ] || [ -n "$problems" ] || [ -n "$skipped" ]; then
    echo "the bundle's description has errors (lv2_validate exited with $status):" >&2
    printf '%s\n' "$problems" "$skipped" | sed '/^$/d' >&2
    exit 1
fi
echo "no errors in ${#files[@]} files of $bundle"
