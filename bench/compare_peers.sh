#!/usr/bin/env bash
# Side-by-side cost of vibrato filters in one host, ffmpeg, on the same audio:
# Veltrano's LV2 build (ffmpeg's lv2 filter), TAP Vibrato (ladspa filter) and
# ffmpeg's own vibrato filter, each as a chain of several instances (4 unless
# VELTRANO_PEER_CHAIN says otherwise), as on a bus of tracks. Each figure is
# what 270 s of audio cost one instance: the CPU time of an ffmpeg run over
# 300 s minus that of a run over the first 30 s, less the same difference for
# a plain copy (anull), divided by the chain's length, all in the same
# session. Loading a plug-in, building its world and preparing it cost the
# same in both runs and cancel out, as do decoding and the host's own work;
# what is left is the cost per sample. Prints one table.
#
#   bench/compare_peers.sh [path/to/Veltrano.lv2] [repetitions] [path/to/VeltranoBench]
#
# The LV2 bundle defaults to the release build's (build/artefacts.sh names it;
# cmake --build build --target Veltrano_LV2), the benchmark program to
# build/bench/VeltranoBench. The benchmark's processBlock figure at 5 Hz,
# depth 100 % is printed as an extra row, measured in the same session, and
# stands in for the LV2 row in the ratios when the host cannot load the bundle.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/peers.sh"
bundle="${1:-$default_bundle}"
repetitions="${2:-3}"
bench_program="${3:-$here/../build/bench/VeltranoBench}"
seconds=300
short_seconds=30
chain_length="${VELTRANO_PEER_CHAIN:-4}"
input="$work/noise.wav"
short_input="$work/noise-short.wav"

# 300 s of independent noise per channel, 32-bit float, 48 kHz, and its first 30 s.
ffmpeg -v error -f lavfi -i "aevalsrc=exprs=0.5*(random(0)*2-1)|0.5*(random(1)*2-1):s=$rate:d=$seconds" \
    -c:a pcm_f32le "$input"
ffmpeg -v error -i "$input" -t "$short_seconds" -c:a pcm_f32le "$short_input"

# CPU seconds (user + system) of one ffmpeg run of the given file through the
# given filter; the best of the repetitions, since load from elsewhere only
# ever adds.
cpu_seconds_of() {
    local file="$1" filter="$2" best="" t
    for _ in $(seq "$repetitions"); do
        if ! t=$( { TIMEFORMAT='%3U %3S'; time ffmpeg -v error -nostdin -threads 1 -filter_threads 1 \
                      -i "$file" -af "$filter" -f null - >/dev/null 2>"$work/ffmpeg.log"; } 2>&1 ); then
            # The first lines say why; the last ones only that the graph failed.
            echo "ffmpeg failed with -af '$filter': $(head -3 "$work/ffmpeg.log" | tr '\n' ' ')" >&2
            echo failed
            return
        fi
        t=$(awk '{ print $1 + $2 }' <<<"$t")
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$t"; fi
    done
    echo "$best"
}

# The long run's CPU seconds less the short run's: the cost of the 270 s
# between them.
cpu_seconds() {
    local long short
    long=$(cpu_seconds_of "$input" "$1")
    short=$(cpu_seconds_of "$short_input" "$1")
    if [ "$long" = failed ] || [ "$short" = failed ]; then echo failed; return; fi
    awk -v l="$long" -v s="$short" 'BEGIN { printf "%.3f", l - s }'
}

bundle_dir=""
if [ -d "$bundle" ]; then
    bundle_dir="$(cd "$(dirname "$bundle")" && pwd)"
fi

# A chain of chain_length copies of a filter.
chained() {
    local out="$1" i
    for ((i = 1; i < chain_length; i++)); do out="$out,$1"; done
    echo "$out"
}

declare -a names filters
names+=("copy (anull)");                filters+=("anull")
names+=("Veltrano LV2, 5 Hz 100 %");     filters+=("$(chained "lv2=p=urn\\\\:tarvo\\\\:veltrano:c=rate=5|depth=100")")
names+=("TAP Vibrato, 5 Hz 20 %");       filters+=("$(chained "ladspa=f=tap_vibrato:p=tap_vibrato:c=c0=5|c1=20|c2=-90|c3=0")")
names+=("ffmpeg vibrato, 5 Hz 1.0");     filters+=("$(chained "vibrato=f=5:d=1")")

declare -a times
for idx in "${!filters[@]}"; do
    if [[ "${filters[$idx]}" == lv2=* ]]; then
        if [ -z "$bundle_dir" ]; then times+=("n/a"); continue; fi
        times+=("$(LV2_PATH="$bundle_dir" cpu_seconds "${filters[$idx]}")")
    else
        times+=("$(cpu_seconds "${filters[$idx]}")")
    fi
done

copy="${times[0]}"
ours="${times[1]}"
channel_samples=$(((seconds - short_seconds) * rate * 2))
# Each figure is one instance's: the chain's cost over its length.
instance_channel_samples=$((channel_samples * chain_length))

# processBlock alone, seconds per channel-sample, best of the repetitions.
bench_ns="n/a"
if [ -x "$bench_program" ]; then
    bench_ns=$("$bench_program" --benchmark_filter='ProcessBlock_depth100_5Hz' --benchmark_repetitions="$repetitions" \
                   --benchmark_format=csv 2>/dev/null \
               | awk -F, '/ProcessBlock_depth100_5Hz\/512"?,/ && $0 !~ /_(mean|median|stddev|cv)/ {
                     v = $NF + 0
                     if (best == "" || v < best) best = v } END { if (best != "") printf "%.3f", best * 1e9 }')
    [ -n "$bench_ns" ] || bench_ns="n/a"
fi

# The yardstick for the ratios: the LV2 run when it worked, else processBlock.
yardstick_ns=""
if [[ "$ours" =~ ^[0-9.]+$ ]]; then
    yardstick_ns=$(awk -v o="$ours" -v c="$copy" -v n="$instance_channel_samples" 'BEGIN { printf "%.4f", (o - c) * 1e9 / n }')
elif [[ "$bench_ns" =~ ^[0-9.]+$ ]]; then
    yardstick_ns="$bench_ns"
fi

echo "chains of $chain_length instances; ns/ch-sample is one instance's"
printf '%-36s %10s %10s %14s %12s\n' "filter" "270 s cpu" "net s" "ns/ch-sample" "x Veltrano"
for idx in "${!names[@]}"; do
    awk -v name="${names[$idx]}" -v t="${times[$idx]}" -v c="$copy" -v y="$yardstick_ns" -v n="$instance_channel_samples" -v i="$idx" 'BEGIN {
        if (t !~ /^[0-9.]+$/) { printf "%-36s %10s\n", name, t; exit }
        if (i == 0) { printf "%-36s %10.3f %10s %14s %12s\n", name, t, "-", "-", "-"; exit }
        net = t - c; ns = net * 1e9 / n
        ratio = (y != "" && y > 0) ? sprintf("%.1f", ns / y) : "n/a"
        printf "%-36s %10.3f %10.3f %14.2f %12s\n", name, t, net, ns, ratio
    }'
done
printf '%-36s %10s %10s %14s %12s\n' "Veltrano processBlock (VeltranoBench)" "-" "-" "$bench_ns" "-"

if [ "$ours" = failed ]; then
    # The bundle lists LV2's options feature as required: the plug-in takes
    # its largest block size from it. A host that offers no options feature
    # cannot instantiate it.
    lv2_features=$(strings "$(ldd "$(command -v ffmpeg)" | awk '/libavfilter/ { print $3 }')" 2>/dev/null \
                   | grep -c 'lv2plug.in/ns/ext/options' || true)
    if [ "${lv2_features:-0}" -eq 0 ]; then
        echo "The LV2 row failed: this ffmpeg's lv2 filter offers no LV2 options feature (options:options),"
        echo "which the bundle requires; the processBlock row stands in for it in the ratios."
    else
        echo "The LV2 row failed; the processBlock row stands in for it in the ratios."
    fi
fi
