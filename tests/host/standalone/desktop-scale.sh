#!/usr/bin/env bash
# The Standalone follows the desktop's scale: on a virtual display whose
# settings daemon announces a window scaling factor of 2 (as GNOME's does on
# a HiDPI screen), its window opens at twice the size it has at 1, drawn at
# that resolution by the framework rather than enlarged afterwards.
#
#   desktop-scale.sh STANDALONE_PROGRAM
set -euo pipefail

program="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
for tool in Xvfb xsettingsd xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

# Prints the size of the Standalone's window on a fresh display with the
# given scaling factor.
window_size() {
    local scale="$1" work
    work="$(mktemp -d)"
    cat >"$work/run.sh" <<SCRIPT
#!/usr/bin/env bash
set -euo pipefail
printf 'Gdk/WindowScalingFactor %s\n' "$scale" >"$work/xsettingsd.conf"
xsettingsd -c "$work/xsettingsd.conf" >"$work/xsettingsd.log" 2>&1 &
settings=\$!
# The scale is announced once the daemon owns the settings selection.
for _ in \$(seq 100); do
    grep -q 'Took ownership of selection' "$work/xsettingsd.log" && break
    sleep 0.1
done
if ! grep -q 'Took ownership of selection' "$work/xsettingsd.log"; then
    echo "xsettingsd did not take the settings selection within 10 s:" >&2
    cat "$work/xsettingsd.log" >&2
    exit 1
fi
# A window manager announces the work area; without it the framework does
# not read the displays' scale. The daemon above keeps the display from
# resetting, which would drop the property.
xprop -root -f _NET_WORKAREA 32cccc -set _NET_WORKAREA "0,0,1920,1080"
HOME="$work" "$program" >/dev/null 2>&1 &
standalone=\$!
# The window opens at a placeholder size and then takes the editor's: wait
# until its size has held for a second (30 s at most, for slow builds).
size="" steady=0
for _ in \$(seq 150); do
    sleep 0.2
    now=\$(xwininfo -root -tree | sed -n 's/.*"Veltrano": ("Veltrano" "Veltrano")  \([0-9]*x[0-9]*\)+.*/\1/p')
    if [ -n "\$now" ] && [ "\$now" = "\$size" ]; then steady=\$((steady + 1)); else steady=0; fi
    size="\$now"
    [ \$steady -ge 5 ] && break
done
kill \$standalone \$settings 2>/dev/null || true
if [ \$steady -lt 5 ]; then
    echo "FAILED: the window's size did not hold for a second within 30 s; last seen: \${size:-no window}" >&2
    exit 1
fi
echo "\$size"
SCRIPT
    chmod +x "$work/run.sh"
    VELTRANO_SCREEN=1920x1080x24 "$root/scripts/with-display.sh" "$work/run.sh"
    rm -rf "$work"
}

one=$(window_size 1)
two=$(window_size 2)
echo "window at scale 1: ${one:-none}; at scale 2: ${two:-none}"
[ -n "$one" ] && [ -n "$two" ] || { echo "FAILED: the Standalone opened no window" >&2; exit 1; }
if [ "$two" != "$(( ${one%x*} * 2 ))x$(( ${one#*x} * 2 ))" ]; then
    echo "FAILED: at scale 2 the window should be twice $one" >&2
    exit 1
fi
