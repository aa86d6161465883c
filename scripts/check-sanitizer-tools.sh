#!/usr/bin/env bash
# Checks that what scripts/sanitize.sh relies on is installed and works, before
# it builds anything, and prints the symbolizer's path:
#   clang and clang++ with their AddressSanitizer, UndefinedBehaviorSanitizer
#   and libFuzzer runtimes, g++ with its ThreadSanitizer runtime, and
#   llvm-symbolizer of clang's own LLVM (ORVI_SYMBOLIZER overrides its path).
# The sanitizers match the suppressions in tests/sanitize/*.supp by function
# name, which they learn only from the symbolizer: without a working one every
# such suppression stops matching, with no more than a warning. So a probe
# report is made twice: unsuppressed it must name its function, suppressed by
# that name it must stay silent.
set -euo pipefail

fail() {
    echo "sanitize: $1" >&2
    [ $# -lt 2 ] || printf '%s\n' "$2" >&2
    echo "sanitize: stopped before building; scripts/deps.sh installs what the sanitizer stage needs" >&2
    exit 1
}

for tool in clang clang++ g++; do
    command -v "$tool" >/dev/null || fail "no $tool on PATH"
done
# /usr/bin/clang links into its LLVM's bin folder, where that LLVM's symbolizer lives.
symbolizer=${ORVI_SYMBOLIZER:-$(dirname "$(readlink -f "$(command -v clang)")")/llvm-symbolizer}
[ -f "$symbolizer" ] && [ -x "$symbolizer" ] ||
    fail "no llvm-symbolizer at $symbolizer (Debian: llvm-14); suppressions by function name would not match"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compile() {
    local what=$1; shift
    "$@" > "$work/compiler.log" 2>&1 || fail "$what does not build a program" "$(cat "$work/compiler.log")"
}
cat > "$work/probe.cpp" << 'EOF'
#include <climits>
#include <cstdio>
__attribute__((noinline)) int orviProbeOverflow(int a) { return a + INT_MAX; }
int main(int argc, char**) { std::printf("%d\n", orviProbeOverflow(argc)); }
EOF
compile "clang++ -fsanitize=address,undefined" \
    clang++ -fsanitize=address,undefined -fno-omit-frame-pointer -g -O1 "$work/probe.cpp" -o "$work/probe"
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$work/fuzz.cpp"
compile "clang++ -fsanitize=fuzzer,address,undefined" \
    clang++ -fsanitize=fuzzer,address,undefined "$work/fuzz.cpp" -o "$work/fuzz"
echo 'int main() { return 0; }' > "$work/thread.cpp"
compile "g++ -fsanitize=thread" g++ -fsanitize=thread "$work/thread.cpp" -o "$work/thread"

echo "signed-integer-overflow:orviProbeOverflow" > "$work/probe.supp"
probe() {
    env -u ASAN_SYMBOLIZER_PATH ASAN_OPTIONS=detect_leaks=0 LSAN_OPTIONS= \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:external_symbolizer_path=$symbolizer$1" \
        "$work/probe" > "$work/probe.log" 2>&1
}
if probe "" || ! grep -q "in orviProbeOverflow" "$work/probe.log"; then
    fail "the sanitizers cannot name functions with $symbolizer; suppressions by function name would not match" \
        "$(cat "$work/probe.log")"
fi
probe ":suppressions=$work/probe.supp" ||
    fail "a report suppressed by function name is not suppressed with $symbolizer" "$(cat "$work/probe.log")"
echo "$symbolizer"
