#!/usr/bin/env bash
# Checks of the tree itself that need no build; tools/test.sh (and so CI)
# runs them first. Each prints what is wrong and the script exits non-zero.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0
python3 "$root/tools/modulemap.py" --check || status=1
python3 "$root/tools/layer-check.py" || status=1
python3 "$root/tools/atomic-check.py" || status=1
python3 "$root/tools/os-calls.py" || status=1
# Nothing generated is tracked: no tracked file matches the tree's ignore
# rules (build trees, libFuzzer's crash-*, leak-*, timeout-*, oom-* and
# slow-unit-* files, coverage profiles; see .gitignore).
if git -C "$root" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  generated=$(git -C "$root" ls-files --cached --ignored --exclude-per-directory=.gitignore)
  if [ -n "$generated" ]; then
    echo "check-tree: tracked files that .gitignore calls generated (git rm --cached them):"
    sed 's/^/  /' <<< "$generated"
    status=1
  fi
fi
exit $status
