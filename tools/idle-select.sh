#!/usr/bin/env bash
# What the idle character-select screen costs: plays the client as
# tools/run.sh does (its servers, a fresh account) on an X server of its own
# at 1280x800 (Xvfb; OpenGL through Mesa's software rasteriser there), leaves
# the character-select screen untouched for VL_IDLE_FRAMES frames (600) and
# prints the screen's pace as the client measured it: frames, their rate,
# the processor time of the whole process per frame (every thread: the
# rasteriser's too) and its share of one core, beside the machine's load.
#   tools/idle-select.sh [RUNS]     RUNS runs (1), then the median share
# VL_IDLE_SIZE=WxH draws at another size; VL_RUN_PROGRAMS names a folder with
# the programs built (else ./build-release is built as run.sh builds it).
# On a shared machine compare figures taken at the same load only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-1}"
frames="${VL_IDLE_FRAMES:-600}"
size="${VL_IDLE_SIZE:-1280x800}"
case "$runs$frames" in *[!0-9]*) echo "idle-select.sh: RUNS and VL_IDLE_FRAMES are whole numbers" >&2; exit 2 ;; esac
command -v Xvfb >/dev/null || { echo "idle-select.sh: Xvfb is not installed (tools/setup.sh)" >&2; exit 2; }

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The X server picks a free display number and writes it on its fd 3.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "idle-select.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=":$(head -n 1 "$work/display")"

# The screen, then its frames untouched, then the window closed.
printf 'wait screen char_select\nwait frames %s\nquit\n' "$frames" >"$work/tour.txt"
# A run folder of its own: a client another user of the machine runs does
# not stop this one (one client a user).
mkdir -m 700 "$work/runtime"

shares=()
for run in $(seq 1 "$runs"); do
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  status=0
  DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" VL_RUN_TOUR="$work/tour.txt" VL_RUN_CINEMATIC=0 \
    VL_RUN_SECONDS=$((frames / 5 + 120)) bash "$root/tools/run.sh" --tour >"$work/run.log" 2>&1 || status=$?
  line="$(sed -n 's/^Vl2: the char_select screen: //p' "$work/run.log" | tail -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$line" ]; then
    echo "idle-select.sh: run $run failed (exit $status); its last lines:" >&2
    tail -n 15 "$work/run.log" >&2
    exit 1
  fi
  # Later runs use the programs the first one built.
  export VL_RUN_PROGRAMS="${VL_RUN_PROGRAMS:-${VL_RELEASE_DIR:-$root/build-release}}"
  echo "idle-select.sh: $size, load $load: $line"
  shares+=("$(sed -n 's/.*(\([0-9.]*\)% of one core).*/\1/p' <<<"$line")")
done
if [ "$runs" -gt 1 ]; then
  median="$(printf '%s\n' "${shares[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
  echo "idle-select.sh: median of $runs runs: ${median}% of one core"
fi
