#!/usr/bin/env bash
# What each instance costs a host that loads many, side by side in one
# session: the VST3 module created and activated by a host-side loader
# (VeltranoInstanceBench, one process per sample rate), and one ffmpeg filter
# chain holding many instances of Veltrano's LV2, of TAP Vibrato (LADSPA) and
# of ffmpeg's own vibrato. An ffmpeg figure is the difference between a chain
# of 1 + N instances and a chain of one, divided by N: the memory (peak
# resident set, after 6 s of audio, more than the 5 s the rings hold) and
# the time (wall clock over 0.1 s of audio, so creating and preparing
# dominate). Prints one table.
#
#   bench/compare_instances.sh [path/to/Veltrano.lv2] [instances] [path/to/VeltranoInstanceBench]
#
# Defaults: the release build's LV2 (build/artefacts.sh names it), 16,
# build/bench/VeltranoInstanceBench.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/peers.sh"
bundle="${1:-$default_bundle}"
instances="${2:-16}"
instance_bench="${3:-$here/../build/bench/VeltranoInstanceBench}"
repetitions=3

echo "== VST3 through the module (VeltranoInstanceBench, $instances instances per rate)"
if [ -x "$instance_bench" ]; then
    for r in 48000 96000 192000; do
        "$instance_bench" "$instances" "$r" | if [ "$r" = 48000 ]; then cat; else tail -1; fi
    done
else
    echo "not built: $instance_bench"
fi

bundle_dir=""
[ -d "$bundle" ] && bundle_dir="$(cd "$(dirname "$bundle")" && pwd)"

ffmpeg -v error -f lavfi -i "aevalsrc=exprs=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*660*t):s=$rate:d=6" \
    -c:a pcm_f32le "$work/long.wav"
ffmpeg -v error -i "$work/long.wav" -t 0.1 -c:a pcm_f32le "$work/short.wav"

# A chain of n copies of a filter.
chain() {
    local filter="$1" n="$2" out="$1" i
    for ((i = 1; i < n; i++)); do out="$out,$filter"; done
    echo "$out"
}

# "peak-KB wall-s" of one ffmpeg run, the smallest of the repetitions of
# each (load from elsewhere only ever adds).
measure() {
    local file="$1" filters="$2" best_kb="" best_s="" kb s
    for _ in $(seq "$repetitions"); do
        if ! /usr/bin/time -f '%M %e' -o "$work/time" ffmpeg -v error -nostdin -threads 1 -filter_threads 1 \
                -i "$file" -af "$filters" -f null - >/dev/null 2>"$work/ffmpeg.log"; then
            echo "ffmpeg failed with -af '${filters:0:80}...': $(head -3 "$work/ffmpeg.log" | tr '\n' ' ')" >&2
            echo "failed failed"
            return
        fi
        read -r kb s <"$work/time"
        if [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; then best_kb="$kb"; fi
        if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then best_s="$s"; fi
    done
    echo "$best_kb $best_s"
}

declare -a names filters
names+=("Veltrano LV2, 5 Hz 100 %");  filters+=("lv2=p=urn\\\\:tarvo\\\\:veltrano:c=rate=5|depth=100")
names+=("TAP Vibrato, 5 Hz 20 %");    filters+=("ladspa=f=tap_vibrato:p=tap_vibrato:c=c0=5|c1=20|c2=-90|c3=0")
names+=("ffmpeg vibrato, 5 Hz 1.0");  filters+=("vibrato=f=5:d=1")

echo
echo "== ffmpeg, one filter chain: what each of $instances extra instances adds at $rate Hz"
printf '%-28s %14s %16s\n' "filter" "MB each" "ms each"
for idx in "${!filters[@]}"; do
    f="${filters[$idx]}"
    if [[ "$f" == lv2=* ]]; then
        if [ -z "$bundle_dir" ]; then printf '%-28s %14s\n' "${names[$idx]}" "no bundle"; continue; fi
        export LV2_PATH="$bundle_dir"
    fi
    read -r one_kb _ < <(measure "$work/long.wav" "$f")
    read -r many_kb _ < <(measure "$work/long.wav" "$(chain "$f" $((instances + 1)))")
    read -r _ one_s < <(measure "$work/short.wav" "$f")
    read -r _ many_s < <(measure "$work/short.wav" "$(chain "$f" $((instances + 1)))")
    unset LV2_PATH
    if [ "$one_kb" = failed ] || [ "$many_kb" = failed ]; then
        printf '%-28s %14s\n' "${names[$idx]}" "failed"
        continue
    fi
    awk -v name="${names[$idx]}" -v a="$one_kb" -v b="$many_kb" -v s1="$one_s" -v s2="$many_s" -v n="$instances" 'BEGIN {
        printf "%-28s %14.3f %16.1f\n", name, (b - a) * 1024 / n / 1e6, (s2 - s1) * 1000 / n }'
done
