#!/usr/bin/env python3
"""Lists the program's direct uses of the operating system outside the platform layer.

    tools/os-calls.py            lists each use outside the platform layer; exits 1 when there is one
    tools/os-calls.py --seams    also lists the modules' own per-system files (a Linux/ folder)
    tools/os-calls.py --count    prints the totals only

The platform layer is Core/Platform. A module whose stand-in for a
system interface needs the system itself keeps that code in a Linux/ folder
of its own, one file per operating system behind the module's header: those
are counted apart as seams. A use is an include of a POSIX or Linux system
header, or a call of the C library's process, environment or stream
functions, whose header the standard includes already bring in.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PROGRAM = ["Core", "Engine", "Services", "Vara", "Protocols", "PreLauncher"]
PLATFORM = "Core/Platform/"
HEADER = re.compile(
    r"^\s*#\s*include\s*<((?:unistd|fcntl|pthread|dirent|dlfcn|poll|signal|spawn|termios|netdb|"
    r"sched|semaphore|pwd|grp|syslog|utime|glob|wordexp)\.h|(?:sys|arpa|netinet|linux)/[\w/]+\.h)>",
    re.M)
CALL = re.compile(
    r"(?<![\w.>:])(?:std::|::)?(getenv|setenv|unsetenv|putenv|system|popen|fopen|freopen|"
    r"getpid|getppid|_exit)\s*\(|"
    r"(?<![\w.>])(?:std::)?(f(?:printf|puts|write|flush)\s*\(\s*(?:stderr|stdout))")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\\n])*\"", re.S)


def uses(path):
    # Comments and string literals are blanked, not removed, so that line numbers hold.
    text = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), path.read_text(errors="replace"))
    raw = path.read_text(errors="replace")
    for match in HEADER.finditer(raw):
        yield raw.count("\n", 0, match.start()) + 1, "<" + match.group(1) + ">"
    for match in CALL.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, (match.group(1) or re.sub(r"\s", "", match.group(2))) + ("()" if match.group(1) else ")")


def scan():
    outside, seams = [], []
    for top in PROGRAM:
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix not in (".cpp", ".c", ".h") or not path.is_file():
                continue
            rel = path.relative_to(ROOT).as_posix()
            if rel.startswith(PLATFORM):
                continue
            found = [(rel, line, what) for line, what in uses(path)]
            (seams if "/Linux/" in rel else outside).extend(found)
    return outside, seams


def main():
    outside, seams = scan()
    if "--count" not in sys.argv:
        for rel, line, what in outside:
            print(f"{rel}:{line}: {what}")
        if "--seams" in sys.argv:
            for rel, line, what in seams:
                print(f"{rel}:{line}: {what} (module seam)")
    files = len({rel for rel, _, _ in outside})
    seam_files = len({rel for rel, _, _ in seams})
    print(f"os-calls: {len(outside)} uses in {files} files outside the platform layer; "
          f"{len(seams)} uses in {seam_files} files of modules' Linux/ seams")
    return 1 if outside else 0


if __name__ == "__main__":
    sys.exit(main())
