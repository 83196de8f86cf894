#!/usr/bin/env bash
# Builds everything (programs, tests, benchmarks) and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh"
build="${VL_BUILD_DIR:-$root/build}"
ctest --test-dir "$build" -j "${VL_JOBS:-$(nproc)}" --output-on-failure --timeout 600
