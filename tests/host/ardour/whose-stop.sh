#!/usr/bin/env bash
# Reads the backtraces supervise.gdb saved when an Ardour tool stopped, and
# says whose code stopped it: prints "plug-in" or "ardour", then the threads
# that decided it.
#
#   whose-stop.sh TRACE
#
# A crash (any signal but SIGTERM) is the plug-in's when the thread that
# received it has a frame in the plug-in's module. A hang (the watchdog's
# SIGTERM) is the plug-in's when any thread has a frame in the module, except
# the framework's own service threads while they idle: those are in every
# trace of a loaded plug-in. A thread idles when the innermost frame in the
# module is a wait (WaitableEvent::wait, Thread::sleep), called straight from
# one of the framework's service loops (its timer thread's, its message
# thread's), which the thread's entry point runs. A wait called from anywhere
# else, the plug-in's own code or a thread waiting for itself to stop, is the
# plug-in's.
set -euo pipefail

trace="$1"
[ -s "$trace" ] || { echo "no backtraces in $trace" >&2; exit 2; }

awk '
    # The function a frame line names: after "in " when it has an address.
    function frame_function(line,    f) {
        f = line
        sub(/^#[0-9]+ +/, "", f)
        sub(/^0x[0-9a-f]+ in /, "", f)
        sub(/ \(.*$/, "", f)
        return f
    }
    function idles(text,    lines, count, i, first) {
        count = split(text, lines, "\n")
        first = 0
        for (i = 1; i <= count; i++)
            if (lines[i] ~ /^#[0-9]+ / && lines[i] ~ /Veltrano\.so/) { first = i; break }
        if (first == 0 || first + 2 > count) return 0
        return frame_function(lines[first]) ~ /^juce::(WaitableEvent::wait|Thread::sleep)\(/ \
            && frame_function(lines[first + 1]) ~ /^juce::(Timer::TimerThread::run|MessageThread::run)\(/ \
            && frame_function(lines[first + 2]) ~ /^juce::Thread::threadEntryPoint\(/
    }
    function section_is_ours(text) {
        if (text !~ /Veltrano\.so/) return 0
        if (hang && idles(text)) return 0
        return 1
    }
    /^It stopped with signal / { signal = $5; sub(/,$/, "", signal); hang = (signal == "SIGTERM") }
    /^\[Current thread is / { current = $4 }
    /^Thread [0-9]+ \(/ { n++; number[n] = $2; text[n] = $0 "\n"; next }
    n > 0 { text[n] = text[n] $0 "\n" }
    END {
        if (signal == "") { print "no signal recorded in the trace" > "/dev/stderr"; exit 2 }
        verdict = "ardour"
        for (i = 1; i <= n; i++) {
            if (hang || number[i] == current) {
                if (section_is_ours(text[i])) { verdict = "plug-in"; shown = shown text[i] }
                else if (!hang) { shown = shown text[i] }
            }
        }
        print verdict
        printf "%s", (hang ? "hung (stopped with SIGTERM after the time limit)\n" : "crashed with " signal "\n") shown
    }
' "$trace"
