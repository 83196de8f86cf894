#!/usr/bin/env bash
# Checks of the tree itself that need no build; tools/test.sh (and so CI)
# runs them first. Each prints what is wrong and the script exits non-zero.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0
python3 "$root/tools/modulemap.py" --check || status=1
python3 "$root/tools/atomic-check.py" || status=1
python3 "$root/tools/os-calls.py" || status=1
exit $status
