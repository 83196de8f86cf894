#!/usr/bin/env bash
# Builds every benchmark program at the benchmark configuration (-O2 with
# assertions, like the program players run, in ./build-release), runs each in
# turn and prints every pair's ratio (ours over the peer's; below 1: ours is
# faster) in one table. Arguments go to every benchmark program, e.g.
#   tools/bench.sh --benchmark_filter=Json --benchmark_min_time=0.2
# Full outputs are kept in build-release/bench/. On a shared machine pin the
# run (taskset -c 0,1 bash tools/bench.sh) and read the load beside each program;
# with --benchmark_repetitions=N each ratio is of the two medians.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VL_RELEASE_DIR:-$root/build-release}"
VL_BUILD_DIR="$build" VL_BUILD_TYPE=RelWithAsserts bash "$root/tools/build.sh" benchmarks >&2

out="$build/bench"
mkdir -p "$out"
table="$out/ratios.txt"
: > "$table"
status=0
while IFS= read -r program; do
  [ -n "$program" ] || continue
  name="$(basename "$program")"
  load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
  echo "bench.sh: running $name (load $load_before)" >&2
  if ! "$program" "$@" > "$out/$name.txt" 2> "$out/$name.err"; then
    echo "bench.sh: $name failed, see $out/$name.err" >&2
    status=1
  fi
  load_after="$(cut -d' ' -f1-3 /proc/loadavg)"
  {
    echo "$name (load before $load_before, after $load_after)"
    # Lines "ratio <pair> Vl/Peer = <x>", with " (medians)" after a run with
    # repetitions and the two sides' quality ("rmse Vl <a> Peer <b>") where
    # they report it; pairs above 1.5 are marked.
    awk '/^ratio / {
      mark = ($5 + 0 > 1.5) ? "  > 1.5" : ""
      quality = match($0, /rmse .*$/) ? "  " substr($0, RSTART) : ""
      printf "  %-56s %6s%s%s\n", $2, $5, mark, quality
    }' "$out/$name.txt"
  } >> "$table"
done < "$build/bench_programs.txt"

echo
echo "Ratios, ours / peer ($(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores usable, $(git -C "$root" rev-parse --short HEAD)):"
cat "$table"
exit $status
