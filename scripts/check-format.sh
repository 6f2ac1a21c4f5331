#!/usr/bin/env bash
# Checks the project's own C++ sources against .clang-format (clang-format 14,
# Debian 12's) and lists the files that differ; --fix rewrites them instead.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || scripts/install-deps.sh
# Another version may format the same options differently.
clang-format --version | grep -q 'version 14\.' \
    || echo "note: .clang-format is written for clang-format 14; this is $(clang-format --version)" >&2

# The project's own folders; never the build trees or the framework.
mapfile -t sources < <(find dsp processor editor plugin resources hosting tests bench tools \
    -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${sources[@]}"
    exit 0
fi

differing=()
for f in "${sources[@]}"; do
    clang-format --dry-run --Werror "$f" 2>/dev/null || differing+=("$f")
done

if [ ${#differing[@]} -ne 0 ]; then
    printf 'not formatted: %s\n' "${differing[@]}" >&2
    echo "scripts/check-format.sh --fix formats them (whitespace only); clang-format --dry-run FILE shows where." >&2
    exit 1
fi
echo "${#sources[@]} files formatted as .clang-format says."
