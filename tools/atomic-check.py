#!/usr/bin/env python3
"""Finds atomic operations that do not name their memory order.

    tools/atomic-check.py           lists every bare operation and exits 1 when there is one
    tools/atomic-check.py --count   prints the totals only

Core/Platform/Common/Atomic.h says every access names its order: a bare
.load(), .store(x), .exchange(x), .fetch_*(x) or .compare_exchange_*(...)
defaults to sequential consistency and hides what the access orders.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PROGRAM = ["Core", "Engine", "Services", "Vara", "Protocols", "PreLauncher"]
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


def main():
    found = scan()
    total = sum(len(h) for h in found.values())
    if "--count" in sys.argv:
        print(f"{total} bare atomic operations in {len(found)} files")
        return 0
    for name, hits in found.items():
        for line, op in hits:
            print(f"{name}:{line}: {op}() names no memory order")
    failed = bool(found)
    if failed:
        print("Name the order (std::memory_order_...), or use the Atomic.h helpers.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
