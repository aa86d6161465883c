#!/usr/bin/env bash
# expect_failure.sh PATTERN COMMAND...: passes when COMMAND exits non-zero and
# prints exactly one line on stderr, matching the extended regex PATTERN (the
# framework's own banner, which its debug builds print first, aside).
set -uo pipefail
pattern=$1; shift
err=$(mktemp); trap 'rm -f "$err"' EXIT
"$@" >/dev/null 2>"$err"
rc=$?
sed -i '/^JUCE v[0-9.]*$/d' "$err"
lines=$(wc -l <"$err")
cat "$err"
if [ "$rc" -eq 0 ]; then echo "FAIL: exit code 0"; exit 1; fi
if [ "$lines" -ne 1 ]; then echo "FAIL: $lines lines on stderr, expected one"; exit 1; fi
if ! grep -Eq "$pattern" "$err"; then echo "FAIL: stderr does not match: $pattern"; exit 1; fi
echo "exit code $rc"
