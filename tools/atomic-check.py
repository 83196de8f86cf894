#!/usr/bin/env python3
"""Finds atomic operations that do not name their memory order.

    tools/atomic-check.py                 lists every bare operation; exits 1 when a
                                          file has more than tools/atomic-baseline.txt allows
    tools/atomic-check.py --count         prints the totals only
    tools/atomic-check.py --write-baseline  records today's counts as the allowance

Core/Platform/Common/Atomic.h says every access names its order: a bare
.load(), .store(x), .exchange(x), .fetch_*(x) or .compare_exchange_*(...)
defaults to sequential consistency and hides what the access orders. The
baseline lists the files written before the rule was checked, with the
count each may still have; it only shrinks.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PROGRAM = ["Core", "Engine", "Services", "Vara", "Protocols", "PreLauncher"]
BASELINE = ROOT / "tools" / "atomic-baseline.txt"
OPERATION = re.compile(
    r"(?:\.|->)(load|store|exchange|fetch_add|fetch_sub|fetch_and|fetch_or|fetch_xor|"
    r"compare_exchange_weak|compare_exchange_strong)\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def arguments(text, start):
    depth = 1
    i = start
    while i < len(text) and depth:
        depth += (text[i] == "(") - (text[i] == ")")
        i += 1
    return text[start:i - 1]


def bare_operations(path):
    # Comments are blanked, not removed, so that line numbers hold.
    text = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), path.read_text(errors="replace"))
    for match in OPERATION.finditer(text):
        if "memory_order" not in arguments(text, match.end()):
            yield text.count("\n", 0, match.start()) + 1, match.group(1)


def scan():
    found = {}
    for top in PROGRAM:
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix in (".cpp", ".h", ".inc") and path.is_file():
                hits = list(bare_operations(path))
                if hits:
                    found[path.relative_to(ROOT).as_posix()] = hits
    return found


def read_baseline():
    allowed = {}
    if BASELINE.exists():
        for line in BASELINE.read_text().splitlines():
            if line and not line.startswith("#"):
                count, name = line.split(maxsplit=1)
                allowed[name] = int(count)
    return allowed


def main():
    found = scan()
    total = sum(len(h) for h in found.values())
    if "--count" in sys.argv:
        print(f"{total} bare atomic operations in {len(found)} files")
        return 0
    if "--write-baseline" in sys.argv:
        lines = ["# Bare atomic operations each file may still have (tools/atomic-check.py); only shrinks."]
        lines += [f"{len(h)} {name}" for name, h in sorted(found.items())]
        BASELINE.write_text("\n".join(lines) + "\n")
        return 0
    allowed = read_baseline()
    failed = False
    for name, hits in found.items():
        if len(hits) > allowed.get(name, 0):
            failed = True
            for line, op in hits:
                print(f"{name}:{line}: {op}() names no memory order")
            print(f"{name}: {len(hits)} bare atomic operations, {allowed.get(name, 0)} allowed")
    if failed:
        print("Name the order (std::memory_order_...), or use the Atomic.h helpers.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
