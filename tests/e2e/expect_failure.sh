#!/usr/bin/env bash
# expect_failure.sh PATTERN COMMAND...: passes when COMMAND exits non-zero and
# prints exactly one line on stderr, matching the extended regex PATTERN (the
# framework's banner and assertion messages, which only its debug builds
# print, aside: an assertion of another thread may land inside the host's
# own line, so it is cut out wherever it stands).
set -uo pipefail
pattern=$1; shift
err=$(mktemp); own=$(mktemp); trap 'rm -f "$err" "$own"' EXIT
"$@" >/dev/null 2>"$err"
rc=$?
cat "$err"
sed -E 's/JUCE Assertion failure in [A-Za-z0-9_.]+:[0-9]+//g' "$err" | grep -vE '^JUCE v[0-9.]+$|^$' >"$own"
lines=$(wc -l <"$own")
if [ "$rc" -eq 0 ]; then echo "FAIL: exit code 0"; exit 1; fi
if [ "$lines" -ne 1 ]; then echo "FAIL: $lines lines on stderr, expected one"; exit 1; fi
if ! grep -Eq "$pattern" "$own"; then echo "FAIL: stderr does not match: $pattern"; exit 1; fi
echo "exit code $rc"
