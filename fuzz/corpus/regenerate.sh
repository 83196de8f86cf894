#!/usr/bin/env bash
# Rewrites every fuzz target's seed corpus (fuzz/corpus/<target>/) from the
# seeds the target makes itself with the project's own writers.
# Usage: fuzz/corpus/regenerate.sh [fuzz build folder, default build-fuzz]
# The folder is a build configured with
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVL_FUZZ=ON
# whose fuzz_* targets are built.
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
  VL_FUZZ_SEED_DIR="$corpus" "$program" > /dev/null 2>&1 || {
    echo "regenerate: $target made no seeds" >&2
    exit 1
  }
  echo "$target: $(ls "$corpus" | wc -l) seeds, $(du -sk "$corpus" | cut -f1) KiB"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "regenerate: no fuzz_* programs in $build" >&2; exit 1; }
