#!/usr/bin/env bash
# Builds everything (programs, tests, benchmarks) in ./build at the tests'
# configuration and runs every test, after the tree's own checks
# (tools/check-tree.sh); prints how long each step took.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VL_BUILD_DIR:-$root/build}"
start=$(date +%s)
bash "$root/tools/check-tree.sh"
bash "$root/tools/build.sh"
built=$(date +%s)
ctest --test-dir "$build" -j "${VL_JOBS:-$(nproc)}" --output-on-failure --timeout 600
echo "test.sh: build $((built - start)) s, tests $(($(date +%s) - built)) s"
