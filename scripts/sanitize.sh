#!/usr/bin/env bash
# Sanitizer checks, each in its own build folder of the one CMake project:
#   build-asan  (ORVI_SANITIZER=address, clang): the whole unit and
#               end-to-end suite under AddressSanitizer +
#               UndefinedBehaviorSanitizer with JUCE's assertions and leak
#               detector on
#   build-fuzz  (ORVI_SANITIZER=fuzz, clang): every fuzz target for a bounded
#               time, ASan + UBSan, optimised and without JUCE's debug checks
#   build-tsan  (ORVI_SANITIZER=thread): the bank collection's concurrency test
#               and the preset host's thread test under ThreadSanitizer
# ORVI_FUZZ_SECONDS (default 25) is each in-memory target's share of the
# fuzzing; the file-system target gets half of it. Findings are written to
# build-fuzz/fuzz-findings/ and fail the script, as does any sanitizer report,
# JUCE assertion or leaked object in the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
# Refuse to start, before building anything, when clang, a sanitizer runtime or
# the symbolizer is missing: without the symbolizer the suppressions would
# silently stop matching.
symbolizer=$(bash scripts/check-sanitizer-tools.sh)
jobs="${ORVI_BUILD_JOBS:-$(nproc)}"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
here="$PWD"
stage() { echo "== $1 ($(date -u +%T))"; }
# configure <folder> <ORVI_SANITIZER value> [cmake options]: once, or again
# when the folder was made for another option.
configure() {
    local folder="$1" option="$2"
    shift 2
    grep -qx "ORVI_SANITIZER:STRING=$option" "$folder/CMakeCache.txt" 2>/dev/null ||
        cmake -S . -B "$folder" -G Ninja -DORVI_SANITIZER="$option" -DORVI_BUILD_BENCHMARKS=OFF "${launcher[@]}" "$@"
}

# UBSan reports go on recoverable so that the suppressions apply; the first
# report still ends the process. clang's sanitizers get the checked
# symbolizer, not whatever the PATH holds (gcc's ThreadSanitizer symbolizes
# on its own).
sym="external_symbolizer_path=$symbolizer"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:$sym"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/tests/sanitize/ubsan.supp:$sym"
export LSAN_OPTIONS="suppressions=$here/tests/sanitize/lsan.supp:print_suppressions=0:$sym"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

stage "AddressSanitizer build"
configure build-asan address -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-asan -j "$jobs"

stage "Whole suite under AddressSanitizer + UndefinedBehaviorSanitizer"
# Verbose, so that what passing tests print (JUCE's assertion and leak
# messages among it) is kept for the check below.
log=build-asan/suite.log
status=0
ctest --test-dir build-asan -j "$jobs" -V --timeout 600 > "$log" 2>&1 || status=$?
grep -E "tests passed|tests failed" "$log" | tail -n 1
if [ "$status" -ne 0 ]; then
    sed -n '/The following tests FAILED/,$p' "$log"
    echo "FAIL: the suite fails under the sanitizers (see $log)"
    exit 1
fi
allowed=$(grep -v '^#' tests/sanitize/juce-assertions.supp | sed '/^$/d; s/^/JUCE Assertion failure in /')
if grep -aoE "JUCE Assertion failure in [A-Za-z0-9_.]+:[0-9]+|Leaked objects detected.*|runtime error:.*|ERROR: [A-Za-z]*Sanitizer.*|WARNING: .*symbolizer.*" "$log" \
        | grep -avxFf <(echo "$allowed") | sort | uniq -c | grep -a . ; then
    echo "FAIL: sanitizer reports, JUCE assertions or leaked objects in the suite (see $log)"
    exit 1
fi

stage "Fuzz targets build"
targets=(ContainerFuzz BankJsonFuzz StateFuzz SkinFuzz BanksFuzz)
configure build-fuzz fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"

stage "Fuzzing"
seconds="${ORVI_FUZZ_SECONDS:-25}"
findings=build-fuzz/fuzz-findings
mkdir -p "$findings"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# target:seeds — seeds in tests/sanitize/corpus/<seeds>/, tokens in
# tests/sanitize/<seeds>.dict. The file-system target (scan, folder walk) gets
# half a share: the container target covers the rest of what it reaches.
for pair in ContainerFuzz:containers BankJsonFuzz:bankjson StateFuzz:states SkinFuzz:skin BanksFuzz:containers; do
    name="${pair%%:*}" seeds="${pair#*:}"
    share="$seconds"
    [ "$name" = BanksFuzz ] && share=$(( (seconds + 1) / 2 ))
    # A state block is refused beyond 64 KiB of text: the state target's
    # inputs must reach past that bound.
    limits=()
    [ "$name" = StateFuzz ] && limits=(-max_len=70000)
    mkdir -p "$work/$name"
    "build-fuzz/tests/sanitize/$name" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
        "${limits[@]}" -print_final_stats=1 -artifact_prefix="$findings/$name-" -dict="tests/sanitize/$seeds.dict" \
        "$work/$name" "tests/sanitize/corpus/$seeds" 2> "$work/$name.log" || {
        tail -n 60 "$work/$name.log"
        echo "FAIL: $name found a fault (input kept in $findings/)"
        exit 1
    }
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
    echo "$name: $runs inputs in $share s ($(( runs / share ))/s)"
done

stage "ThreadSanitizer build"
configure build-tsan thread
cmake --build build-tsan -j "$jobs" --target banks_tsan presethost_tsan
stage "Thread tests under ThreadSanitizer"
build-tsan/tests/sanitize/banks_tsan
build-tsan/tests/sanitize/presethost_tsan
stage "Sanitizers done"
