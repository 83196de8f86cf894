#!/usr/bin/env bash
# Runs a test program's cases in several processes at once, GoogleTest's own
# sharding dealing the cases out, for cases that mostly wait. Fails when one
# process fails; the output of every process follows, each under its number,
# GoogleTest's lines naming each case that failed.
# Usage: SideBySide.sh <processes> <program> [arguments...]
set -u
count=$1
shift
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for ((i = 0; i < count; ++i)); do
  GTEST_TOTAL_SHARDS=$count GTEST_SHARD_INDEX=$i "$@" >"$logs/$i" 2>&1 &
  pids+=($!)
done
status=0
for ((i = 0; i < count; ++i)); do
  wait "${pids[$i]}" || status=1
done
for ((i = 0; i < count; ++i)); do
  echo "== process $((i + 1)) of $count"
  cat "$logs/$i"
done
exit $status
