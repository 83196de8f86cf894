#!/usr/bin/env python3
"""Checks the module map's rule for the test and benchmark programs: a
library uses only its own layer and the layers above it in
cmake/Libraries.cmake (core, services, engine, game; the programs' libraries
of cmake/Programs.cmake last, as tools/modulemap.py groups them), and so do
its programs <name>_tests and <name>_bench, with everything they link or
build first (a tool they run counts with the libraries it links). What the
library itself links comes with it and is the library's own business.

    tools/layer-check.py     prints each use of a lower layer; exits 1 when there is one

Read from the cmake files, without a build: vl_library's DEPS, TEST_DEPS and
BENCH_DEPS, target_link_libraries and add_dependencies, whatever the
conditions around them. Names that are no target of the tree (packages,
variables, generator expressions) are outside the layers.
"""
import re
import sys
from pathlib import Path

from modulemap import LAYERS, layer_of

ROOT = Path(__file__).resolve().parent.parent
FILES = ["CMakeLists.txt", "cmake/Libraries.cmake", "cmake/Programs.cmake", "cmake/Peers.cmake"]
COMMAND = re.compile(r"^[ \t]*(vl_library|add_library|add_executable|target_link_libraries|add_dependencies)\s*\(",
                     re.M)
KEYWORDS = {"PRIVATE", "PUBLIC", "INTERFACE", "STATIC", "SHARED", "IMPORTED", "OBJECT", "EXCLUDE_FROM_ALL"}


def strip_comments(text):
    return "\n".join(re.sub(r"(^|\s)#.*$", "", line) for line in text.splitlines())


def commands(text):
    """(command, [words]) for each call, its arguments split on white space."""
    for match in COMMAND.finditer(text):
        depth, i = 1, match.end()
        while depth and i < len(text):
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield match.group(1), text[match.end():i - 1].split()


def read():
    """The library rows in order, and for each target the targets it uses."""
    rows, uses, owner = [], {}, {}
    for name in FILES:
        path = ROOT / name
        if not path.exists():
            continue
        for command, words in commands(strip_comments(path.read_text())):
            if not words:
                continue
            target, rest = words[0], words[1:]
            if command == "vl_library":
                rows.append(target)
                keyword = None
                for word in rest:
                    if word.isupper():
                        keyword = word
                    elif keyword == "DEPS":
                        uses.setdefault(target, set()).add(word)
                    elif keyword == "TEST_DEPS":
                        uses.setdefault(target + "_tests", set()).add(word)
                    elif keyword == "BENCH_DEPS":
                        uses.setdefault(target + "_bench", set()).add(word)
                # The generated programs link their library.
                for program in (target + "_tests", target + "_bench"):
                    uses.setdefault(program, set()).add(target)
            elif command == "add_library":
                uses.setdefault(target, set())
                if name == "cmake/Programs.cmake" and "STATIC" in rest:
                    rows.append(target)
            elif command == "add_executable":
                uses.setdefault(target, set())
            else:
                uses.setdefault(target, set()).update(w for w in rest if w not in KEYWORDS)
    for program in list(uses):
        for suffix in ("_tests", "_bench"):
            if program.endswith(suffix) and program[:-len(suffix)] in rows:
                owner[program] = program[:-len(suffix)]
    return rows, uses, owner


def main():
    rows, uses, owner = read()
    order = [layer for layer, _ in LAYERS]
    row = {name: order.index(layer_of(name)) for name in rows}
    failures = []

    def reach(target, seen):
        """The library rows target uses, through programs and other targets
        that are not rows themselves (tools, test support)."""
        found = set()
        for used in uses.get(target, ()):
            if used in seen or used not in uses:
                continue
            seen.add(used)
            if used in row:
                found.add(used)
            else:
                found |= reach(used, seen)
        return found

    for program in sorted(owner):
        home = owner[program]
        # What the library itself links comes with it; the rest is the program's own reach.
        own = reach(home, {home}) | {home}
        for used in sorted(reach(program, {program}) - own):
            if row[used] > row[home]:
                failures.append(f"{program} uses {used} ({layer_of(used)}), a lower layer than {home}'s "
                                f"({layer_of(home)})")
    for line in failures:
        print(f"layer-check: {line}")
    if failures:
        print("layer-check: a library and its test and benchmark programs use only its layer and the ones "
              "above; move the case to the lower layer's test program")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
