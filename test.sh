#!/usr/bin/env bash
# Builds Orvi and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
echo "== Build ($(date -u +%T))"
bash scripts/build.sh
echo "== Tests ($(date -u +%T))"
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash scripts/sanitize.sh   # the suite under ASan + UBSan, ~2 min of fuzzing, the thread tests under TSan
