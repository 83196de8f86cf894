#!/usr/bin/env bash
# Compiles every library's and test program's sources as one unit each, syntax
# only, in ./build-unitycheck: finds every pair of files whose file-local names
# clash (anonymous-namespace helpers, statics, overloads), wherever the unity
# batches happen to put them today. Add a file it reports to its library's
# SEPARATE list in cmake/Libraries.cmake, or rename the clashing name.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
build="${VL_UNITY_CHECK_DIR:-$root/build-unitycheck}"
jobs="${VL_JOBS:-$(nproc)}"
# Generated sources first, from a file-by-file build of their generators
# (which a clash would stop).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Check -DVL_UNITY=OFF -DVL_PCH=OFF > /dev/null
cd "$build"
mapfile -t generated < <(ninja -t targets all | sed -n 's/^\([^:]*\.\(h\|cpp\)\): CUSTOM_COMMAND$/\1/p')
[ ${#generated[@]} -eq 0 ] || ninja -j "$jobs" "${generated[@]}" | grep -v '^\[' || true
cmake -S "$root" -B "$build" -DVL_UNITY=ON -DVL_UNITY_BATCH=1000000 > /dev/null
mapfile -t units < <(ninja -t targets all | sed -n 's/^\(.*\/Unity\/unity_[0-9]*_cxx\.cxx\.o\): .*/\1/p')
for unit in "${units[@]}"; do
  ninja -t commands -s "$unit" | sed 's/ -c / -fsyntax-only -c /'
done > unity-check.commands
export CCACHE_DISABLE=1
if xargs -d '\n' -n 1 -P "$jobs" sh -c < unity-check.commands; then
  echo "unity-check: no clashes in ${#units[@]} units"
else
  echo "unity-check: clashes found (above)"
  exit 1
fi
