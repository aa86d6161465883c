#!/usr/bin/env bash
# render_and_state.sh HOST BUNDLE DIR: renders the demo signal, saves a state
# with a changed setting, and restores it in a second run.
set -euo pipefail
host=$1 bundle=$2 dir=$3
mkdir -p "$dir"
rm -f "$dir/demo.wav" "$dir/state.bin"

"$host" "$bundle" --out "$dir/demo.wav" --rate 44100 --block 256 --seconds 1 --set-normalised byps=1 --save-state "$dir/state.bin"
[ -s "$dir/demo.wav" ] || { echo "FAIL: no output WAV"; exit 1; }
[ -s "$dir/state.bin" ] || { echo "FAIL: no state file"; exit 1; }
[ "$(head -c 4 "$dir/demo.wav")" = "RIFF" ] || { echo "FAIL: output is not a WAV file"; exit 1; }

# The restored state must bring the host bypass back on.
"$host" "$bundle" --load-state "$dir/state.bin" --info | tee "$dir/info.txt"
grep -Eq "now On, .*host bypass" "$dir/info.txt" || { echo "FAIL: restored state lost the host bypass"; exit 1; }

# The rendered WAV is itself a valid input.
"$host" "$bundle" --in "$dir/demo.wav" --out "$dir/again.wav" --bits 32
[ -s "$dir/again.wav" ] || { echo "FAIL: no second output"; exit 1; }
