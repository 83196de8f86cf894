#!/usr/bin/env bash
# Builds the client as players run it (-O2 with assertions, in ./build-release)
# and runs it with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VL_RELEASE_DIR:-$root/build-release}"
VL_BUILD_DIR="$build" VL_BUILD_TYPE=RelWithAsserts bash "$root/tools/build.sh" Vl2 >&2
exec "$build/Vl2" "$@"
