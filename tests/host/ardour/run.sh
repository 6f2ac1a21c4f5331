#!/usr/bin/env bash
# Veltrano in a real DAW. Ardour 7 (Debian's ardour package) runs headless with
# its "None (Dummy)" backend: session.lua builds a session with one stereo
# track holding a generated file, puts the VST3 on it and then, in a second
# copy, the LV2, sets rate and depth, and saves; ardour7-export exports each
# session, and every export must equal veltrano-render's output for the same
# file and settings, bit for bit, once the silence Ardour runs through the
# plug-in before an export is accounted for: veltrano-find-lead finds how much
# that was, within Ardour's pre-roll. Each session is then loaded again, its
# plug-in shown as Ardour sees it (checked against expected-FORMAT.txt), and
# exported once more. Every Ardour run is supervised: a crash or hang saves
# every thread's backtrace and fails, unless no thread was in the plug-in's
# code, in which case it is reported and the run tried once more.
#
#   tests/host/ardour/run.sh [BUILD_DIR]     (default: build)
#
# Needs the VST3, LV2, veltrano-render and veltrano-find-lead built in
# BUILD_DIR; installs Ardour and gdb when they are missing, like the other
# scripts. VELTRANO_ARDOUR_REPORTS names where backtraces go (default
# BUILD_DIR/ardour-reports), VELTRANO_ARDOUR_TIME_LIMIT how many seconds a run
# may take (180), VELTRANO_KEEP_WORK keeps the sessions and exports.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../../../build}" && pwd)"
source "$build/artefacts.sh"
render="$build/tools/veltrano-render"
find_lead="$build/tests/host/alignment/veltrano-find-lead"
seconds=4
# Ardour runs the plug-in on silence before an export's first frame: the
# export's pre-roll and the real-time cycles while the export starts, 2.13 s
# in every run here and in CI (102144 frames, now and then 1008 more). A lead
# found past 4 s would mean the LFO started somewhere it should not have.
max_lead=192000
settings_render=(--rate 5 --depth 50)
# The LV2's control ports take real values. Ardour sets the VST3's parameters
# by their normalised values, which the module maps to real ones itself; the
# normalised rate is the one the plug-in's own mapping gives 5 Hz (rate is
# skewed with exponent 5 over 0.1 to 10000 Hz, in single precision, and the
# engine sees the same value as from veltrano-render's --rate 5).
rate_normalised=$(python3 -c '
import math, struct
f32 = lambda x: struct.unpack("f", struct.pack("f", x))[0]
start, end, skew = f32(0.1), f32(10000.0), f32(0.2)
print(repr(f32(math.pow(f32(f32(f32(5.0) - start) / f32(end - start)), skew))))')
settings_lv2="Rate=5,Depth=50"
settings_vst3="Rate=$rate_normalised,Depth=0.5"

for need in "$vst3_bundle" "$lv2_bundle" "$render" "$find_lead"; do
    [ -e "$need" ] || { echo "missing $need: build the Veltrano_VST3, Veltrano_LV2, veltrano-render and veltrano-find-lead targets" >&2; exit 1; }
done

"$here/../../../scripts/install-deps.sh" real-hosts

work="$(mktemp -d)"
if [ -n "${VELTRANO_KEEP_WORK:-}" ]; then
    echo "== sessions and exports stay in $work"
else
    trap 'rm -rf "$work"' EXIT
fi
# Ardour keeps its configuration and plug-in cache under HOME. It finds VST3
# modules in ~/.vst3 when told to look for new plug-ins at start, and LV2
# bundles on LV2_PATH, next to lv2-dev's LV2 bundles.
export HOME="$work/home"
mkdir -p "$HOME/.vst3" "$HOME/.config/ardour7"
cp -a "$vst3_bundle" "$HOME/.vst3/"
cat >"$HOME/.config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="discover-plugins-on-start" value="1"/>
  </Config>
</Ardour>
XML
# Index the module now as Ardour's scanner would when it first meets it.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/Veltrano.vst3"
export LV2_PATH="$(dirname "$lv2_bundle"):/usr/lib/lv2"

# Every run of Ardour's tools goes through supervised: under gdb, with a
# watchdog that stops a run still going after 180 s. A run that crashes or
# hangs leaves every thread's backtrace in $reports, and whose-stop.sh says
# whose code it stopped in. Ardour 7.3's headless tools hang now and then in
# their own threads (the export waiting for its butler thread, the butler for
# a lock; 2 of some 60 exports here) and abort on their own heap in export and
# session-save code: such a stop is reported and the run tried once more, after
# undo_partial_run (if set) has put back what it may have left half done. A
# stop with a thread in the plug-in fails at once, and so does a second stop.
reports="${VELTRANO_ARDOUR_REPORTS:-$build/ardour-reports}"
exec 3>&2
mkdir -p "$reports"
time_limit="${VELTRANO_ARDOUR_TIME_LIMIT:-180}"
undo_partial_run=""
run_count=0
supervised() {
    local attempt status trace gdb_pid watchdog verdict
    for attempt in 1 2; do
        run_count=$((run_count + 1))
        trace="$reports/run-$run_count-$(basename "$1").txt"
        rm -f "$trace"
        VELTRANO_TRACE="$trace" gdb -q -nx -batch -x "$here/supervise.gdb" --args /bin/sh "$(command -v "$1")" "${@:2}" &
        gdb_pid=$!
        # The tool is gdb's only child; SIGTERM stops it in gdb, which saves the backtraces.
        (
            for ((waited = 0; waited < time_limit; waited++)); do
                sleep 1
                kill -0 "$gdb_pid" 2>/dev/null || exit 0
            done
            pkill -TERM -P "$gdb_pid"
        ) </dev/null >/dev/null 2>&1 &
        watchdog=$!
        status=0
        wait "$gdb_pid" || status=$?
        kill "$watchdog" 2>/dev/null || true
        wait "$watchdog" 2>/dev/null || true
        case $status in
            86) ;;
            87) echo "   $1 was killed outright (no backtrace)" >&3; return 1 ;;
            *) return $status ;;
        esac
        verdict="$("$here/whose-stop.sh" "$trace")" || { echo "   $1 stopped; unreadable backtraces in $trace" >&3; return 1; }
        echo "   $1 $(sed -n 2p <<<"$verdict"); every thread's backtrace is in $trace" >&3
        if [ "$(head -1 <<<"$verdict")" = plug-in ]; then
            echo "   it stopped in the plug-in's code:" >&3
            tail -n +3 <<<"$verdict" >&3
            return 1
        fi
        echo "   no thread was in the plug-in's code: Ardour's own fault (attempt $attempt of 2)" >&3
        tail -n +3 <<<"$verdict" | head -20 >&3
        [ -z "$undo_partial_run" ] || eval "$undo_partial_run"
    done
    return 1
}

ardour_lua() {
    # Ardour talks a lot; the lines of session.lua start with "veltrano: ".
    local log="$work/ardour.log"
    if ! supervised ardour7-lua "$here/session.lua" >"$log" 2>&1 </dev/null; then
        cat "$log" >&2
        return 1
    fi
    if grep -q '^veltrano: FAILED' "$log"; then
        grep '^veltrano: ' "$log" >&2
        return 1
    fi
    grep '^veltrano: ' "$log" | sed 's/^veltrano: /  /'
}

# What Ardour shows of the plug-in once it is inserted and once the session is
# loaded again: its name and maker, and each parameter's value, range, default
# and kind, exactly as expected-FORMAT.txt has them.
sees_as_expected() {
    local format=$1 shown=$2
    if ! diff -u "$here/expected-$format.txt" <(grep -E '^  (plugin|parameter) ' <<<"$shown" | sed 's/^  //') >&3; then
        echo "   Ardour does not see the $format as expected-$format.txt says" >&3
        return 1
    fi
}

# The session: one stereo track with a take, whose two files are then
# replaced by a generated chord of the same length (48 kHz, 32-bit float).
# The chord starts after 0.1 s of silence: an export's first cycle after
# Ardour's pre-roll plays its first part (256 frames here) as silence, so only
# a file that starts silent reaches the plug-in whole.
export VELTRANO_SESSION_NAME=veltrano
base="$work/base"
echo "== Ardour $(ardour7-lua --version 2>/dev/null | head -1 || true)"
echo "== building the session ($seconds s take)"
undo_partial_run='rm -rf "$base"'
VELTRANO_SESSION_DIR="$base" VELTRANO_ACTION=create VELTRANO_SECONDS="$seconds" ardour_lua

takes=("$base"/interchange/*/audiofiles/*%L.wav)
left="${takes[0]}"
right="${left%\%L.wav}%R.wav"
[ -f "$left" ] && [ -f "$right" ] || { echo "no stereo take was recorded" >&2; exit 1; }
frames=$(( ($(stat -c %s "$left") - 56) / 4 ))
input="$work/input.wav"
# It ends in half a second of silence: when the export's transport stops at
# the session's end, Ardour resets its plug-ins (VST3 setProcessing off and on,
# LV2 deactivate and activate), and the plug-in then silences its delay lines.
# That came 1280 frames after the last exported frame here; a reset in the
# export's last cycles must find only silence in the delay lines, whose reach
# at these settings is a few milliseconds.
trailing_silence=24000
ffmpeg -v error -f lavfi -i "aevalsrc=exprs=0.4*sin(2*PI*220*t)+0.2*sin(2*PI*331*t)|0.4*sin(2*PI*277*t)+0.1*sin(2*PI*1500*t):s=48000:d=$((seconds + 2))" \
    -af "adelay=100|100,atrim=end_sample=$((frames - trailing_silence)),apad=whole_len=$frames" -c:a pcm_f32le "$input"
ffmpeg -v error -y -i "$input" -filter_complex "channelsplit=channel_layout=stereo[l][r]" \
    -map "[l]" -c:a pcm_f32le -f wav "$left.new" -map "[r]" -c:a pcm_f32le -f wav "$right.new"
mv "$left.new" "$left"
mv "$right.new" "$right"
rm -rf "$base"/peaks/*

status=0
for format in VST3 LV2; do
    session="$work/$format"
    cp -a "$base" "$session"
    export VELTRANO_SESSION_DIR="$session"
    if [ "$format" = VST3 ]; then id="Veltrano"; settings="$settings_vst3"; else id="urn:tarvo:veltrano"; settings="$settings_lv2"; fi

    echo "== $format: inserting the plug-in, setting $settings"
    undo_partial_run='rm -rf "$session" && cp -a "$base" "$session"'
    shown="$(VELTRANO_ACTION=insert VELTRANO_PLUGIN_TYPE="$format" VELTRANO_PLUGIN_ID="$id" VELTRANO_PARAMETERS="$settings" ardour_lua)" || { status=1; continue; }
    echo "$shown"
    sees_as_expected "$format" "$shown" || status=1

    # Loading and exporting leave the saved session as it was.
    undo_partial_run=""
    for pass in export "export after reloading"; do
        if [ "$pass" != export ]; then
            echo "== $format: the saved session loaded again"
            shown="$(VELTRANO_ACTION=show ardour_lua)" || { status=1; continue; }
            echo "$shown"
            sees_as_expected "$format" "$shown" || status=1
        fi
        out="$work/$format-${pass// /-}.wav"
        supervised ardour7-export -b float -o "$out" "$session" "$VELTRANO_SESSION_NAME" >"$work/export.log" 2>&1 </dev/null \
            || { cat "$work/export.log" >&2; status=1; continue; }
        printf '== %s %s: ' "$format" "$pass"
        if ! lead=$("$find_lead" "$out" "$input" --max-lead "$max_lead" -- "${settings_render[@]}"); then
            echo "DIFFERENT from veltrano-render: $lead"
            status=1
            continue
        fi
        python3 "$here/../compare_render.py" "$out" "$input" "$render" --lead "$lead" -- "${settings_render[@]}" || status=1
    done
done

exit $status
