# Sourced by the scripts that set the LV2 against its peers in ffmpeg. Sets
# here (the bench folder), default_bundle (the release build's LV2, empty
# when build/ is not configured), rate,
# installs ffmpeg and the peers (TAP's LADSPA plug-ins), and makes work, a
# scratch folder removed on exit.
#   source "$(dirname "${BASH_SOURCE[0]}")/peers.sh"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lv2_bundle=
[ ! -f "$here/../build/artefacts.sh" ] || source "$here/../build/artefacts.sh"
default_bundle=$lv2_bundle
rate=48000

"$here/../scripts/install-deps.sh" peers

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
