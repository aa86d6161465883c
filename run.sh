#!/usr/bin/env bash
# Installs missing Debian packages, builds Orvi, and renders a demo signal (a
# stereo sine sweep) through the built VST3 bundle with the project's own
# host, printing the plug-in's identity, what was set, the output file and the
# peak levels.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh

bundle=build/Orvi_artefacts/Release/VST3/Orvi.vst3
out=build/demo/orvi-demo.wav
mkdir -p "$(dirname "$out")"

echo
build/tools/host/orvi-host "$bundle" --info --out "$out" --rate 48000 --block 512 --seconds 4 \
    --set ls_gain=3 --set b1_freq=250 --set b1_gain=-4 --set b2_freq=3500 --set b2_gain=5 --set hs_gain=2 --set output_gain=-2
echo
echo "Listen to $out; orvi-host --help lists what else the host can do."
