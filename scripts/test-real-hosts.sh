#!/usr/bin/env bash
# The plug-in in hosts nobody here wrote, each output held against
# veltrano-render's bit for bit: ffmpeg's lv2 filter, lilv's lv2apply and
# lv2file on the LV2, then Ardour 7 headless with the VST3 and the LV2
# (tests/host/lv2/other-hosts.sh, tests/host/ardour/run.sh). Each installs
# its hosts when they are missing. Uses the release build, build/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh Veltrano_VST3 Veltrano_LV2 veltrano-render veltrano-find-lead
ctest --preset real-hosts
