#!/usr/bin/env bash
# check_tools_test.sh CHECK_SCRIPT: the sanitizer stage's check of its tools
# passes with the installed symbolizer and refuses a missing one and one that
# cannot name functions (under which suppressions by name would not match).
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Named as the sanitizers expect, but answers nothing.
printf '#!/bin/sh\nexit 0\n' > "$work/llvm-symbolizer"
chmod +x "$work/llvm-symbolizer"

failures=0
# expect <symbolizer or "" for the default> <exit code> <pattern in the output>
expect() {
    local rc=0
    if [ -n "$1" ]; then
        ORVI_SYMBOLIZER=$1 bash "$check" > "$work/out" 2>&1 || rc=$?
    else
        env -u ORVI_SYMBOLIZER bash "$check" > "$work/out" 2>&1 || rc=$?
    fi
    if [ "$rc" -ne "$2" ] || ! grep -Eq "$3" "$work/out"; then
        echo "FAIL: symbolizer '${1:-default}': exit code $rc (expected $2), output:"
        cat "$work/out"
        failures=$((failures + 1))
    fi
}
expect "" 0 "^/.*llvm-symbolizer$"
expect "$work/missing/llvm-symbolizer" 1 "no llvm-symbolizer at .*missing/llvm-symbolizer"
expect "$work/llvm-symbolizer" 1 "cannot name functions with .*llvm-symbolizer"
[ "$failures" -eq 0 ] || exit 1
echo "passed"
