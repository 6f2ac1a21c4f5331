# Sourced by the scripts that set the LV2 against its peers in ffmpeg. Sets
# here (the bench folder), default_bundle (the release build's LV2), rate,
# installs ffmpeg and the peers (TAP's LADSPA plug-ins), and makes work, a
# scratch folder removed on exit.
#   source "$(dirname "${BASH_SOURCE[0]}")/peers.sh"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
default_bundle="$here/../build/plugin/Veltrano_artefacts/Release/LV2/Veltrano.lv2"
rate=48000

"$here/../scripts/install-deps.sh" peers

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
