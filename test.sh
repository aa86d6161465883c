#!/usr/bin/env bash
# Builds Orvi and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash scripts/sanitize.sh   # bank code under ThreadSanitizer, then ~1 min of fuzzing
