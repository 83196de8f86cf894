#!/usr/bin/env bash
# Builds the client as players run it (-O2 with assertions, in ./build-release)
# and runs it with the given arguments. Without arguments it starts the
# project's content server on 127.0.0.1 with a generated build and runs the
# launch against it: the client patches its archive, checks it and reaches
# Ready, in the launcher window on a desktop (closing it ends the run), else
# printing its progress in the terminal, and ends. The run is bounded and the server
# is stopped at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VL_RELEASE_DIR:-$root/build-release}"
if [ $# -gt 0 ]; then
  VL_BUILD_DIR="$build" VL_BUILD_TYPE=RelWithAsserts bash "$root/tools/build.sh" Vl2 >&2
  exec "$build/Vl2" "$@"
fi
VL_BUILD_DIR="$build" VL_BUILD_TYPE=RelWithAsserts bash "$root/tools/build.sh" Vl2 vl2-content-server >&2

# The server and the client share the access token; a run of our own makes one.
if [ -z "${VL_CONTENT_ACCESS_TOKEN:-}" ]; then
  VL_CONTENT_ACCESS_TOKEN="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
fi
export VL_CONTENT_ACCESS_TOKEN
limit="${VL_RUN_SECONDS:-300}"

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$build/vl2-content-server" --files "${VL_RUN_FILES:-300}" --seconds $((limit + 30)) >"$work/address" &
server_pid=$!
address=""
for _ in $(seq 1 100); do
  address="$(head -n 1 "$work/address" 2>/dev/null || true)"
  [ -n "$address" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "run.sh: the content server did not start" >&2
  exit 1
fi

# On a desktop the launcher window shows the patching and stays until the
# player closes it; without a display the progress goes to the terminal.
ui=(-nopatchui)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  ui=()
fi
status=0
timeout --kill-after=10 "$limit" "$build/Vl2" "${ui[@]}" -gfx null -verify -assetsrv "$address" || status=$?
if [ "$status" -eq 124 ]; then
  echo "run.sh: the client did not end within $limit seconds" >&2
fi
exit "$status"
