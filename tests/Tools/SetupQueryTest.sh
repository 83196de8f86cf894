#!/usr/bin/env bash
# tools/setup.sh asks dpkg about every package in one query: a query per
# package cost seconds before the first line of every run. The real
# dpkg-query answers; a wrapper in front of it counts the calls.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
shim="$(mktemp -d)"
trap 'rm -rf "$shim"' EXIT
real="$(command -v dpkg-query)"
cat >"$shim/dpkg-query" <<SHIM
#!/bin/sh
echo call >>"$shim/calls"
exec "$real" "\$@"
SHIM
chmod +x "$shim/dpkg-query"
PATH="$shim:$PATH" bash "$root/tools/setup.sh"
calls="$(wc -l <"$shim/calls")"
if [ "$calls" -ne 1 ]; then
  echo "setup.sh ran dpkg-query $calls times" >&2
  exit 1
fi
echo "setup.sh: one dpkg-query for every package"
