#!/usr/bin/env python3
"""How far the core's headers reach: for each header below Core/ (or the
headers named), the number of source files (.cpp, tests and tools included)
that include it, directly or through other headers.

    tools/include-reach.py                      every core header, most reached first
    tools/include-reach.py Core/Basics/Str.h    the headers named
    tools/include-reach.py --top 20             the 20 most reached

Only the tree's own quoted includes are followed, whatever the conditions
around them; system headers are not counted.
"""
import re
import sys
from functools import lru_cache
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TOPS = ["Core", "Engine", "Services", "Vara", "Protocols", "PreLauncher", "tests", "tools", "bench"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def files():
    for top in TOPS:
        yield from (ROOT / top).rglob("*.[ch]")
        yield from (ROOT / top).rglob("*.cpp")


def includes(path):
    try:
        text = path.read_text(errors="replace")
    except OSError:
        return []
    out = []
    for name in INCLUDE.findall(text):
        for base in (ROOT, path.parent):
            target = (base / name).resolve()
            if target.is_file():
                out.append(target)
                break
    return out


@lru_cache(maxsize=None)
def reach(path):
    seen = set()
    stack = [path]
    while stack:
        for target in includes(stack.pop()):
            if target not in seen:
                seen.add(target)
                stack.append(target)
    return frozenset(seen)


def main():
    args = sys.argv[1:]
    top = None
    if args[:1] == ["--top"]:
        top = int(args[1])
        args = args[2:]
    sources = [p.resolve() for p in files() if p.suffix in (".cpp", ".c")]
    counts = {}
    for source in sources:
        for header in reach(source):
            counts[header] = counts.get(header, 0) + 1
    if args:
        wanted = [(ROOT / a).resolve() for a in args]
    else:
        wanted = [h.resolve() for h in (ROOT / "Core").rglob("*.h")]
    rows = sorted(((counts.get(h, 0), h.relative_to(ROOT)) for h in wanted), key=lambda r: (-r[0], str(r[1])))
    print(f"{len(sources)} source files")
    for count, header in rows[:top]:
        print(f"{count:6d}  {header}")


if __name__ == "__main__":
    main()
