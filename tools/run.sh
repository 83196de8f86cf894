#!/usr/bin/env bash
# Builds the client as players run it (-O2 with assertions, in ./build-release)
# and runs it with the given arguments. Without arguments it runs the launch
# without the launcher page and without patching: the client reaches Ready,
# prints its progress and ends.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VL_RELEASE_DIR:-$root/build-release}"
VL_BUILD_DIR="$build" VL_BUILD_TYPE=RelWithAsserts bash "$root/tools/build.sh" Vl2 >&2
if [ $# -eq 0 ]; then
  set -- -nopatchui -nopatch
fi
exec "$build/Vl2" "$@"
