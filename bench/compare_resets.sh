#!/usr/bin/env bash
# The resets hosts make from their audio thread (VeltranoResetBench), for two
# VST3 modules side by side in one session: with glibc's allocator as shipped
# and with every block over 128 kB taken from the kernel
# (GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072), as allocators that
# return large blocks do. A second run of each under strace counts the mmap,
# munmap and madvise calls (and all system calls) inside the measured
# sequences, median over the repetitions; its timings are not used.
#
# Usage: bench/compare_resets.sh BUILD_DIR [BEFORE_MODULE] [repetitions]
#   BUILD_DIR holds VeltranoResetBench and the module measured as "after";
#   BEFORE_MODULE is another module file (e.g. an older build's Veltrano.so).
set -euo pipefail

build=$(realpath "$1")
# The framework opens a display connection; the program gets a private one.
display=$(realpath "$(dirname "$0")/../scripts/with-display.sh")
before=${2:-}
repetitions=${3:-50}
bench=$build/bench/VeltranoResetBench
after=$(find "$build" -path '*/Veltrano.vst3/Contents/x86_64-linux/Veltrano.so' | head -n 1)
command -v strace > /dev/null || { echo "needs strace (Debian package: strace)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { # label module tunables
    local label=$1 module=$2 tunables=$3
    "$display" env ${tunables:+GLIBC_TUNABLES=$tunables} VELTRANO_VST3_MODULE="$module" "$bench" "$repetitions" \
        > "$work/$label.tsv"
    "$display" env ${tunables:+GLIBC_TUNABLES=$tunables} VELTRANO_VST3_MODULE="$module" \
        strace -f -qq -s 200 -o "$work/$label.strace" "$bench" --markers "$repetitions" > /dev/null
}

labels=()
for tunables in "" "glibc.malloc.mmap_threshold=131072"; do
    suffix=${tunables:+ mmap_threshold=131072}
    if [ -n "$before" ]; then
        run "before$suffix" "$before" "$tunables"
        labels+=("before$suffix")
    fi
    run "after$suffix" "$after" "$tunables"
    labels+=("after$suffix")
done

python3 - "$work" "${labels[@]}" <<'PY'
import re, statistics, sys, collections
work, labels = sys.argv[1], sys.argv[2:]
marker = re.compile(r'^(\d+)\s+write\(-1, "(begin|end) (.*) (\d+)"')
call = re.compile(r'^(\d+)\s+([a-z_0-9]+)\(')
print("%-26s %-7s %-22s %5s %5s %7s %6s %6s %6s %9s %9s %10s %10s" % (
    "sequence", "rate", "module", "heap", "faults", "mmap", "munmap", "madvise", "calls",
    "median us", "worst us", "next5 med", "next5 worst"))
for label in labels:
    counts = collections.defaultdict(list)
    current, tally = None, None
    for line in open(f"{work}/{label}.strace"):
        m = marker.match(line)
        if m:
            if m.group(2) == "begin":
                thread, current, tally = m.group(1), (m.group(3), m.group(4)), collections.Counter()
            elif current:
                counts[current].append(tally)
                current = None
            continue
        # Only the measured thread's calls, not the framework's message thread's.
        c = call.match(line)
        if current and c and c.group(1) == thread:
            tally[c.group(2)] += 1
            tally["all"] += 1
    for row in open(f"{work}/{label}.tsv"):
        if row.startswith("#") or row.startswith("sequence"):
            continue
        f = row.rstrip("\n").split("\t")
        key = (f[0], f[1])
        per = counts.get(key, [collections.Counter()])
        med = lambda name: int(statistics.median(t[name] for t in per))
        print("%-26s %-7s %-22s %5s %5s %7d %6d %6d %6d %9s %9s %10s %10s" % (
            f[0], f[1], label, f[2], f[4], med("mmap"), med("munmap"), med("madvise"), med("all"),
            f[6], f[7], f[8], f[9]))
    print()
PY
