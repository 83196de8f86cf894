#!/usr/bin/env bash
# Rewrites every fuzz target's seed corpus (fuzz/corpus/<target>/) from the
# seeds the target makes itself with the project's own writers.
# Usage: fuzz/corpus/regenerate.sh [fuzz build folder, default build-fuzz]
# The folder is a build configured with
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVL_FUZZ=ON
# whose fuzz_* targets are built. A target that makes no seeds of its own
# keeps no corpus (its runs start from nothing).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build-fuzz}" && pwd)"
count=0
for program in "$build"/fuzz_*; do
  [ -x "$program" ] || continue
  target="$(basename "$program")"
  target="${target#fuzz_}"
  corpus="$root/fuzz/corpus/$target"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  # A target with seeds writes them and ends before it reads any flag; one
  # without runs nothing (-runs=0) over the empty folder.
  VL_FUZZ_SEED_DIR="$corpus" "$program" -runs=0 "$corpus" > /dev/null 2>&1 || {
    echo "regenerate: $target failed" >&2
    exit 1
  }
  if [ -z "$(ls -A "$corpus")" ]; then
    rmdir "$corpus"
    echo "$target: no seeds of its own"
    continue
  fi
  echo "$target: $(ls "$corpus" | wc -l) seeds, $(du -sk "$corpus" | cut -f1) KiB"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "regenerate: no fuzz_* programs in $build" >&2; exit 1; }
