#!/usr/bin/env bash
# Builds what users run (the plug-in formats, the Standalone and the render
# tool; scripts/test.sh builds the rest), installs the VST3 and LV2 bundles
# for the current user and renders the demo with its spectrogram.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh Veltrano_VST3 Veltrano_LV2 Veltrano_Standalone veltrano-render
build=build

source "$build/artefacts.sh"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Veltrano.vst3" "$HOME/.lv2/Veltrano.lv2"
cp -R "$vst3_bundle" "$HOME/.vst3/"
cp -R "$lv2_bundle" "$HOME/.lv2/"

mkdir -p out
"$build/tools/veltrano-render" --demo --force -o out/veltrano-demo.wav --spectrogram out/veltrano-demo.png

echo
echo "VST3 bundle:      $HOME/.vst3/Veltrano.vst3"
echo "LV2 bundle:       $HOME/.lv2/Veltrano.lv2"
echo "Standalone app:   $standalone_program"
echo "Render tool:      $build/tools/veltrano-render"
echo "Demo render:      $PWD/out/veltrano-demo.wav"
echo "Its spectrogram:  $PWD/out/veltrano-demo.png"
