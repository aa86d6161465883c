#!/usr/bin/env bash
# Sanitizer checks of the container and bank code (tests/sanitize): the bank
# collection's concurrency test and the preset host's thread test under
# ThreadSanitizer, then a bounded
# libFuzzer run (ASan + UBSan) over container files and bank scans.
# ORVI_FUZZ_SECONDS (default 60) bounds the fuzzing; findings are written to
# build-sanitize/fuzz/ and fail the script.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${ORVI_BUILD_JOBS:-6}"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

[ -f build-sanitize/thread/build.ninja ] || cmake -S tests/sanitize -B build-sanitize/thread -G Ninja \
    -DORVI_SANITIZER=thread "${launcher[@]}"
cmake --build build-sanitize/thread -j "$jobs"
build-sanitize/thread/banks_tsan_artefacts/banks_tsan
build-sanitize/thread/presethost_tsan_artefacts/presethost_tsan

[ -f build-sanitize/fuzz/build.ninja ] || cmake -S tests/sanitize -B build-sanitize/fuzz -G Ninja \
    -DORVI_SANITIZER=fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}"
cmake --build build-sanitize/fuzz -j "$jobs"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build-sanitize/fuzz/banks_fuzz_artefacts/banks_fuzz -max_total_time="${ORVI_FUZZ_SECONDS:-60}" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build-sanitize/fuzz/ \
    "$work" tests/sanitize/corpus
