#!/usr/bin/env bash
# The LV2 in hosts nobody here wrote, which set parameters through control
# ports only: ffmpeg's lv2 filter, lilv's lv2apply and lv2file each run a
# generated stereo file through it at rate 5 Hz, depth 50 %, and each output
# must equal veltrano-render's for the same file and settings, bit for bit.
#
#   tests/host/lv2/other-hosts.sh [BUILD_DIR]     (default: build)
#
# Needs the LV2 and veltrano-render built in BUILD_DIR; installs the hosts
# when they are missing, like the other scripts.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../../../build}" && pwd)"
source "$build/artefacts.sh"
render="$build/tools/veltrano-render"
uri="urn:tarvo:veltrano"

for need in "$lv2_bundle" "$render"; do
    [ -e "$need" ] || { echo "missing $need: build the Veltrano_LV2 and veltrano-render targets" >&2; exit 1; }
done

"$here/../../../scripts/install-deps.sh" real-hosts

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LV2_PATH="$(dirname "$lv2_bundle")"

input="$work/input.wav"
ffmpeg -v error -f lavfi -i "aevalsrc=exprs=0.4*sin(2*PI*220*t)+0.2*sin(2*PI*331*t)|0.4*sin(2*PI*277*t)+0.1*sin(2*PI*1500*t):s=48000:d=3" \
    -c:a pcm_f32le "$input"

status=0
check() {
    local host="$1" out="$2"
    shift 2
    printf '== %s: ' "$host"
    if ! "$@" >"$work/host.log" 2>&1 </dev/null; then
        echo "FAILED to run"
        sed 's/^/   /' "$work/host.log"
        status=1
        return
    fi
    python3 "$here/../compare_render.py" "$out" "$input" "$render" -- --rate 5 --depth 50 || status=1
}

check "ffmpeg lv2 filter" "$work/ffmpeg.wav" \
    ffmpeg -v error -i "$input" -af "lv2=p=${uri//:/\\\\:}:c=rate=5|depth=50" -c:a pcm_f32le "$work/ffmpeg.wav"
check "lv2apply" "$work/lv2apply.wav" \
    lv2apply -i "$input" -o "$work/lv2apply.wav" -c rate 5 -c depth 50 "$uri"
check "lv2file" "$work/lv2file.wav" \
    lv2file -i "$input" -o "$work/lv2file.wav" -p rate:5 -p depth:50 --ignore-clipping "$uri"

exit $status
