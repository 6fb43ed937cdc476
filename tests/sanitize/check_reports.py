#!/usr/bin/env python3
"""Reads the sanitizer report files of a test run and fails on any report that is not a leak
lying wholly in system libraries.

LeakSanitizer can only suppress by module name, and a graphics or audio library unloaded
before the leak check shows up as "<unknown module>", which no suppression matches. So a leak
counts as the system's when every frame after the allocator is in /lib, /usr/lib or a module
unloaded by then; the game and its tests are linked into their executables, so any frame of
ours names our executable or our sources, and fails the run. Every other report (memory
errors, undefined behaviour) fails the run whatever its stack.

  check_reports.py REPORT_DIR      exit 0 when nothing is left to report
"""
import os
import re
import sys

FRAME = re.compile(r"^\s*#(\d+) ")


def system_frame(line):
    return "(<unknown module>)" in line or "(/lib/" in line or "(/usr/lib/" in line


def leak_is_system(frames):
    rest = [f for f in frames if "libsanitizer" not in f and "interceptor" not in f]
    return bool(rest) and all(system_frame(f) for f in rest)


def check(path):
    """Returns the parts of the report that count, as text."""
    text = open(path, errors="replace").read()
    if "LeakSanitizer" not in text or "ERROR: AddressSanitizer" in text or "runtime error" in text:
        return text
    kept = []
    block = []
    for line in text.splitlines() + [""]:
        if line.startswith(("Direct leak", "Indirect leak")) or not line.strip():
            if block and block[0].startswith(("Direct leak", "Indirect leak")):
                frames = [l for l in block if FRAME.match(l)]
                if not leak_is_system(frames):
                    kept.append("\n".join(block))
            block = [line] if line.strip() else []
        else:
            block.append(line)
    return "\n\n".join(kept)


def main():
    folder = sys.argv[1]
    failed = False
    for name in sorted(os.listdir(folder)):
        counted = check(os.path.join(folder, name))
        if counted.strip():
            failed = True
            print("==> %s\n%s\n" % (name, "\n".join(counted.splitlines()[:60])))
        else:
            print("sanitizer: %s holds only leaks inside system libraries" % name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
