#!/usr/bin/env bash
# Runs the two standard VST3 checkers on the built bundle: Steinberg's
# validator in extensive mode, pluginval at strictness 10 with its editor
# tests (on a private Xvfb), and pluginval again at low sample rates, where
# band frequencies lie above Nyquist. Build first (scripts/build.sh). The
# checkers are looked for in ../shared/tools beside the repository, or in
# ORVI_CONFORMANCE_TOOLS.
set -euo pipefail
cd "$(dirname "$0")/.."
tools=${ORVI_CONFORMANCE_TOOLS:-../shared/tools}
bundle=build/Orvi_artefacts/Release/VST3/Orvi.vst3

for tool in vst3-validator pluginval; do
    [ -x "$tools/$tool" ] || { echo "conformance: no $tool in $tools (set ORVI_CONFORMANCE_TOOLS)"; exit 1; }
done
[ -d "$bundle" ] || { echo "conformance: no bundle at $bundle; build first"; exit 1; }

# The plug-in keeps user banks under XDG_DATA_HOME: give the checkers their own.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME="$data"

run() {
    local name=$1; shift
    echo "=== $name"
    local start=$SECONDS
    "$@"
    echo "=== $name: passed in $((SECONDS - start)) s"
}

run "VST3 validator, extensive" "$tools/vst3-validator" -e "$bundle"
run "pluginval, strictness 10 with editor tests" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$tools/pluginval" --strictness-level 10 --validate "$bundle"
run "pluginval, strictness 10 at 11025, 12000 and 32000 Hz" \
    "$tools/pluginval" --strictness-level 10 --skip-gui-tests --sample-rates 11025,12000,32000 --validate "$bundle"
