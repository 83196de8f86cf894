#!/usr/bin/env python3
"""Functions that may release by hand on several exits: a body with two or
more release calls (->Release(), .Release(), Free(, MemFree(, .Free() and
more than one return. A list to review, not a verdict: a container's Free or
two releases on one path count as well.

    tools/hand-release.py           the work tree
    tools/hand-release.py REV       the tree of a commit (e.g. main)
    tools/hand-release.py --locals  counted references only: ->Release() of a
                                    local name (not a member m_..., s_...,
                                    nor a field reached through another), the
                                    ones a TRef would hold

Program code only: tests, fuzz targets and benchmarks are left out.
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
RELEASE = re.compile(r"(->|\.)Release\(\)|\b(Mem)?Free\(|(->|\.)Free\(")
LOCAL_RELEASE = re.compile(r"(?<![\w.>])(?!m_|s_)[a-z]\w*->Release\(\)")
FUNCTION = re.compile(
    r"\n[ \t]*(?!else\b|return\b)[A-Za-z_][^\n;{}()]*?\b([~\w:]+)\s*\([^;{}]*\)\s*"
    r"(?:const)?\s*(?:noexcept)?\s*(?:override)?\s*\{")
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch"}


def git(*args):
    return subprocess.run(["git", *args], cwd=ROOT, capture_output=True, text=True, errors="replace").stdout


def sources(rev):
    names = git("ls-tree", "-r", "--name-only", rev).split() if rev else git("ls-files").split()
    return [n for n in names if n.endswith((".cpp", ".h")) and not n.startswith(("tests/", "fuzz/", "bench/"))]


def text(rev, name):
    return git("show", f"{rev}:{name}") if rev else (ROOT / name).read_text(errors="replace")


def strip(source):
    source = re.sub(r"//[^\n]*", "", source)
    source = re.sub(r"/\*.*?\*/", "", source, flags=re.S)
    return re.sub(r'"(\\.|[^"\\\n])*"', '""', source)


def body_end(source, start):
    depth = 0
    for i in range(start, len(source)):
        if source[i] == "{":
            depth += 1
        elif source[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(source)


def main():
    args = [a for a in sys.argv[1:] if a != "--locals"]
    pattern = LOCAL_RELEASE if "--locals" in sys.argv[1:] else RELEASE
    rev = args[0] if args else None
    found = 0
    for name in sources(rev):
        source = strip(text(rev, name))
        for match in FUNCTION.finditer(source):
            if match.group(1) in NOT_FUNCTIONS:
                continue
            start = match.end() - 1
            body = source[start:body_end(source, start)]
            releases = len(pattern.findall(body))
            returns = len(re.findall(r"\breturn\b", body))
            if releases >= 2 and returns >= 2:
                line = source[: match.start()].count("\n") + 2
                print(f"{name}:{line}: {match.group(1)} ({releases} releases, {returns} returns)")
                found += 1
    print(f"{found} functions")


if __name__ == "__main__":
    main()
