#!/usr/bin/env bash
# The Windows build's speed next to the Linux build's, side by side in one
# session: the engine rows (VeltranoEngineBench), processBlock's
# (VeltranoBench) and the VST3 module's process() as a host calls it
# (VeltranoHostBench), each program run natively and then under Wine, row by
# row, round after round (A B A B ...), so that the machine's drift reaches
# both alike. Each run repeats its row; a figure is the median time per
# iteration over every repetition of every round. Prints one table: row,
# Linux, Windows, Windows / Linux.
#
# The time is the process's CPU time: on a machine others share, the wall
# clock also counts the time the program waited for a core.
# VELTRANO_BENCH_MEASURE=real_time compares wall clocks instead.
#
#   bench/compare_windows.sh [rounds] [repetitions]
#
# Defaults: 3 rounds of 5 repetitions. Builds what it needs: the Linux
# programs in build/ (release preset) and the Windows ones in build-win/ with
# the library cache build-win-deps/ (scripts/build-windows.sh); other folders
# through VELTRANO_LINUX_BUILD, VELTRANO_WINDOWS_BUILD, VELTRANO_WINDOWS_DEPS.
# Both run on one CPU (taskset), the last one unless VELTRANO_BENCH_CPU names
# another; VELTRANO_BENCH_CPU=none runs them unpinned.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-3}
repetitions=${2:-5}
linux_build=$(realpath -m "${VELTRANO_LINUX_BUILD:-build}")
windows_build=$(realpath -m "${VELTRANO_WINDOWS_BUILD:-build-win}")
deps=$(realpath -m "${VELTRANO_WINDOWS_DEPS:-build-win-deps}")
jobs=${VELTRANO_JOBS:-2}
programs=(VeltranoEngineBench VeltranoBench VeltranoHostBench)
measure=${VELTRANO_BENCH_MEASURE:-cpu_time}

# --- builds ------------------------------------------------------------------

if [ ! -f "$linux_build/CMakeCache.txt" ]; then
    cmake --preset release -B "$linux_build"
fi
cmake --build "$linux_build" -j"$jobs" --target "${programs[@]}"
scripts/build-windows.sh "$windows_build" "$deps" "${programs[@]}" >/dev/null

# --- Wine, as the Windows build's tests set it up (tests/windows) -------------

source scripts/lib/common.sh
export WINEPREFIX=$windows_build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY
work=$(mktemp -d)
trap '"$wineserver" -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; exit 1; }
fi
# A server that stays up keeps its start-up out of the first runs.
"$wineserver" -p

pin=()
cpu=${VELTRANO_BENCH_CPU:-$(($(nproc) - 1))}
if [ "$cpu" != none ] && command -v taskset >/dev/null; then
    pin=(taskset -c "$cpu")
fi

# --- the rows ------------------------------------------------------------------

# The rows each program has, by name (instance memory and the editor's paint
# are not per-block costs; the minimal loops are the engine's yardstick only).
rows_of() {
    local program=$1 filter=$2
    "$linux_build/bench/$program" --benchmark_list_tests=true --benchmark_filter="$filter"
}
rows=()
while read -r row; do rows+=("VeltranoEngineBench $row"); done < <(rows_of VeltranoEngineBench '/Engine_')
while read -r row; do rows+=("VeltranoBench $row"); done < <(rows_of VeltranoBench '/ProcessBlock_')
while read -r row; do rows+=("VeltranoHostBench $row"); done < <(rows_of VeltranoHostBench '/Vst3Process_')

# "row nanoseconds" for every repetition of one run, from the JSON report.
times_of() {
    # Windows programs end their lines with CR LF.
    awk -v measure="\"$measure\":" '
         { sub(/\r$/, "") }
         /"name":/ { gsub(/[",]/, "", $2); name = $2 }
         /"run_type":/ { iteration = ($0 ~ /"iteration"/) }
         $1 == measure { gsub(/,/, "", $2); value = $2 }
         /"time_unit":/ {
             gsub(/[",]/, "", $2)
             scale = ($2 == "s") ? 1e9 : ($2 == "ms") ? 1e6 : ($2 == "us") ? 1e3 : 1
             if (iteration) printf "%s %.3f\n", name, value * scale
         }'
}

# One row on one platform, its repetitions appended to that platform's file.
run() {
    local platform=$1 program=$2 row=$3 command
    # The names hold no regex characters but the slash, which needs none.
    local filter="^$row\$"
    local arguments=(--benchmark_filter="$filter" --benchmark_repetitions="$repetitions" --benchmark_format=json)
    if [ "$platform" = linux ]; then
        command=("$linux_build/bench/$program")
    else
        command=("$wine" "$windows_build/bench/$program.exe")
    fi
    if ! "${pin[@]}" "${command[@]}" "${arguments[@]}" >"$work/run.json" 2>"$work/run.log"; then
        echo "$program failed on $platform for $row:" >&2
        cat "$work/run.log" >&2
        exit 1
    fi
    times_of <"$work/run.json" >>"$work/$platform.txt"
}

echo "${#rows[@]} rows, $rounds rounds of $repetitions repetitions each, Linux and Windows (Wine) in turn${pin:+, on CPU $cpu}" >&2
for round in $(seq "$rounds"); do
    for entry in "${rows[@]}"; do
        read -r program row <<<"$entry"
        run linux "$program" "$row"
        run windows "$program" "$row"
    done
    echo "round $round of $rounds done" >&2
done

# --- the table -----------------------------------------------------------------

median_of() {
    local platform=$1 row=$2
    awk -v row="$row" '$1 == row { print $2 }' "$work/$platform.txt" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%-60s %14s %14s %9s\n' "row (median $measure, ns per iteration)" Linux Windows ratio
for entry in "${rows[@]}"; do
    read -r program row <<<"$entry"
    linux=$(median_of linux "$row")
    windows=$(median_of windows "$row")
    awk -v row="$row" -v l="$linux" -v w="$windows" 'BEGIN { printf "%-60s %14.1f %14.1f %9.3f\n", row, l, w, w / l }'
done
