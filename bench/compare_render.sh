#!/usr/bin/env bash
# Whole-file rendering, end to end, against ffmpeg's own vibrato filter: the
# same 24-bit stereo 48 kHz WAV in, the same 32-bit float WAV out, rate 5 Hz,
# depth 50 %. Prints CPU time (user + system, best of the repetitions, since
# load from elsewhere only ever adds) and peak resident memory (the largest
# seen over the repetitions) for each program and input length.
#
#   bench/compare_render.sh [path/to/veltrano-render] [repetitions] [seconds...]
#
# The program defaults to build/tools/veltrano-render, the repetitions to 3,
# the input lengths to 300 and 900 seconds. Each run decodes, processes,
# encodes and writes the whole file, so disk caching is part of the figure
# for both programs alike; the inputs are read once before timing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program="${1:-$here/../build/tools/veltrano-render}"
repetitions="${2:-3}"
shift $(( $# > 2 ? 2 : $# ))
lengths=("$@")
[ ${#lengths[@]} -gt 0 ] || lengths=(300 900)
rate=48000

install_packages() {
    "$here/../scripts/install-deps.sh" peers
}

if [ ! -x "$program" ]; then
    echo "no veltrano-render at $program (cmake --build build --target veltrano-render)" >&2
    exit 1
fi

install_packages

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A chord with some noise on top, different on each side: steady partials
# the vibrato has to move, and no runs of silence a codec could skip.
make_input() {
    local seconds="$1" file="$2"
    ffmpeg -v error -nostdin -f lavfi \
        -i "aevalsrc=exprs=0.2*sin(2*PI*220*t)+0.15*sin(2*PI*277.2*t)+0.1*sin(2*PI*329.6*t)+0.05*(random(0)*2-1)|0.2*sin(2*PI*220*t+1)+0.15*sin(2*PI*277.2*t)+0.1*sin(2*PI*440*t)+0.05*(random(1)*2-1):s=$rate:d=$seconds" \
        -c:a pcm_s24le "$file"
}

# "CPU-seconds peak-kB" of the command, best CPU and largest memory over the
# repetitions, or "failed".
measure() {
    local best="" peak=0 line cpu kb
    for _ in $(seq "$repetitions"); do
        rm -f "$work/out.wav"
        if ! /usr/bin/time -f '%U %S %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/run.log"; then
            echo "failed: $* : $(head -3 "$work/run.log" | tr '\n' ' ')" >&2
            echo failed
            return
        fi
        line="$(tail -1 "$work/time.txt")"
        cpu=$(awk '{ printf "%.2f", $1 + $2 }' <<<"$line")
        kb=$(awk '{ print $3 }' <<<"$line")
        if [ -z "$best" ] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$cpu"; fi
        [ "$kb" -gt "$peak" ] && peak="$kb"
    done
    echo "$best $peak"
}

megabytes() {
    awk -v k="$1" 'BEGIN { if (k >= 1048576) printf "%.2f GB", k / 1048576; else printf "%.0f MB", k / 1024 }'
}

seconds_text() { [ "$1" = failed ] && echo failed || echo "$1 s"; }
memory_text() { [ -n "$1" ] && megabytes "$1" || echo failed; }

echo "veltrano-render: $program"
echo "ffmpeg: $(ffmpeg -version | head -1)"
echo "24-bit stereo $rate Hz WAV in, 32-bit float WAV out, 5 Hz, depth 50 %; best of $repetitions"
echo
printf '| %-6s | %-22s | %-12s | %-24s | %-19s |\n' "input" "veltrano-render CPU" "peak memory" "ffmpeg vibrato CPU" "ffmpeg peak memory"
printf '|%s|%s|%s|%s|%s|\n' "--------" "------------------------" "--------------" "--------------------------" "---------------------"

for seconds in "${lengths[@]}"; do
    input="$work/in-$seconds.wav"
    make_input "$seconds" "$input"
    cat "$input" >/dev/null

    read -r ours_cpu ours_kb < <(measure "$program" "$input" -o "$work/out.wav" --rate 5 --depth 50 --force; echo)
    read -r ff_cpu ff_kb < <(measure ffmpeg -v error -nostdin -y -i "$input" -af "vibrato=f=5:d=0.5" -c:a pcm_f32le "$work/out.wav"; echo)

    printf '| %-6s | %-22s | %-12s | %-24s | %-19s |\n' "${seconds} s" \
        "$(seconds_text "$ours_cpu")" "$(memory_text "${ours_kb:-}")" "$(seconds_text "$ff_cpu")" "$(memory_text "${ff_kb:-}")"
    rm -f "$input" "$work/out.wav"
done
