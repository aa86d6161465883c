#!/usr/bin/env bash
# non_finite_output.sh EXPECT_FAILURE HOST BUNDLE DIR: a float WAV that holds a
# NaN comes out of any plug-in as NaN; the host must say so and fail, not
# report the output as silent.
set -euo pipefail
expect_failure=$1 host=$2 bundle=$3 dir=$4
mkdir -p "$dir"
wav="$dir/nan-input.wav"
{
    # RIFF header of a stereo 48 kHz 32-bit float WAV with 4 frames (32 data bytes).
    printf 'RIFF\x44\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x03\x00\x02\x00\x80\xbb\x00\x00\x00\xdc\x05\x00\x08\x00\x20\x00'
    printf 'data\x20\x00\x00\x00'
    # 0.25, -0.25, then NaN in both channels, then 0.
    printf '\x00\x00\x80\x3e\x00\x00\x80\xbe\x00\x00\xc0\x7f\x00\x00\xc0\x7f'
    printf '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
} > "$wav"
bash "$expect_failure" "output holds NaN or infinite samples \(first at channel 0, sample [0-9]+: nan\)" \
    "$host" "$bundle" --in "$wav" --out "$dir/never.wav" --bits 32
