#!/usr/bin/env bash
# Builds the client and runs it with the given arguments. Without arguments
# it runs the launch without the launcher page and without patching: the
# client reaches Ready, prints its progress and ends.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh" Vl2
if [ $# -eq 0 ]; then
  set -- -nopatchui -nopatch
fi
exec "${VL_BUILD_DIR:-$root/build}/Vl2" "$@"
