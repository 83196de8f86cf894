#!/usr/bin/env bash
# Configures and builds one build tree.
# Usage: tools/build.sh [targets...]
#   VL_BUILD_DIR   the tree (default ./build)
#   VL_BUILD_TYPE  its configuration (default Check: -O1 with assertions, what
#                  the tests and CI build); RelWithAsserts is -O2 with assertions
#   VL_JOBS        parallel compile jobs (default: every core)
#   VL_CMAKE_ARGS  extra configure options, e.g. "-DVL_UNITY=OFF"
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
build="${VL_BUILD_DIR:-$root/build}"
type="${VL_BUILD_TYPE:-Check}"
# Configure a new tree, and again when the tree was configured for another type.
if [ ! -f "$build/build.ninja" ] || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$build/CMakeCache.txt"; then
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" ${VL_CMAKE_ARGS:-}
fi
jobs="${VL_JOBS:-$(nproc)}"
if [ $# -gt 0 ]; then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi
