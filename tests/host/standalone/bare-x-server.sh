#!/usr/bin/env bash
# The Standalone on an X server that has never run a window manager (a bare
# Xvfb of its own, where none of the window manager's atoms exist yet): it
# opens its window, stays up, and the window carries the protocols a window
# manager started later needs to close it (WM_DELETE_WINDOW).
#
#   bare-x-server.sh STANDALONE_PROGRAM
set -euo pipefail

program="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
for tool in Xvfb xprop xwininfo xlsatoms; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/run.sh" <<SCRIPT
#!/usr/bin/env bash
set -euo pipefail
if xlsatoms | grep -Eq '[[:space:]](WM_PROTOCOLS|WM_STATE)\$'; then
    echo "FAILED: the fresh server already has a window manager's atoms" >&2
    exit 1
fi
HOME="$work" "$program" >"$work/standalone.log" 2>&1 &
standalone=\$!
window=""
for _ in \$(seq 150); do
    sleep 0.2
    kill -0 \$standalone 2>/dev/null || { echo "FAILED: the program ended:" >&2; cat "$work/standalone.log" >&2; exit 1; }
    window=\$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Veltrano": ("Veltrano" "Veltrano").*/\1/p' | head -n 1)
    [ -n "\$window" ] && break
done
[ -n "\$window" ] || { echo "FAILED: no window titled Veltrano within 30 s" >&2; kill \$standalone; exit 1; }
# Some of the framework's requests come after the window shows.
sleep 1
protocols=\$(xprop -id "\$window" WM_PROTOCOLS)
alive=yes
kill -0 \$standalone 2>/dev/null || alive=no
kill \$standalone 2>/dev/null || true
echo "window \$window; \$protocols; still running: \$alive"
[ "\$alive" = yes ] || { echo "FAILED: the program ended after opening its window" >&2; exit 1; }
case "\$protocols" in
    *WM_DELETE_WINDOW*) ;;
    *) echo "FAILED: the window carries no WM_DELETE_WINDOW protocol" >&2; exit 1 ;;
esac
SCRIPT
chmod +x "$work/run.sh"
"$root/scripts/with-display.sh" "$work/run.sh"
