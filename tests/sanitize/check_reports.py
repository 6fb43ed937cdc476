#!/usr/bin/env python3
"""Reads the sanitizer report files of a test run and fails on any report that is not a leak
lying wholly in system libraries.

LeakSanitizer can only suppress by module name, and a graphics or audio library unloaded
before the leak check shows up as "<unknown module>" (or, once its addresses are reused, under
another module's name with a bare offset), which no suppression matches. Our code is built
with debug information, so every frame of ours is symbolized with one of our source files or
our namespace: a leak fails the run when any frame is ours, and counts as the system's
otherwise. Every other report (memory errors, undefined behaviour) fails the run whatever its
stack.

  check_reports.py REPORT_DIR      exit 0 when nothing is left to report
"""
import os
import re
import sys

FRAME = re.compile(r"^\s*#(\d+) ")


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OURS = [os.path.join(ROOT, d) + "/" for d in ("src", "tests", "tools", "bench")] + [" in KV::", " in main "]


def our_frame(line):
    return any(mark in line for mark in OURS)


def leak_is_system(frames):
    return not any(our_frame(f) for f in frames)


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
