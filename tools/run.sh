#!/usr/bin/env bash
# Builds the client and runs it with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh" Vl2
exec "${VL_BUILD_DIR:-$root/build}/Vl2" "$@"
