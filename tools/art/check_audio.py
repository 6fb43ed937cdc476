#!/usr/bin/python3
"""Reports length, peak level and loop seam of every sound and music track.

    /usr/bin/python3 tools/art/check_audio.py LOOSE_DIR

Each file is decoded with sox to raw 32-bit float samples (the way the game will hear it),
so the figures for the Ogg tracks are those of the decoded audio, not of the synth output.
Checks: it decodes; sounds are 0.05..6 s, tracks at least 90 s; the peak is below -1 dBFS;
sounds start and end near silence (no click); for tracks the jump from the last sample to
the first is no larger than the signal's ordinary sample-to-sample steps (a clean loop).
Exit code 1 when a check fails.
"""

import os
import subprocess
import sys

import numpy as np

SOUNDS = ["blockDrop.wav", "blockExplosion.wav", "blockHit.wav", "explosion.wav",
          "rowclearExplosion.wav", "ticktock.wav", "menuClick.wav", "menuSelected.wav"]
TRACKS = ["music1.ogg", "music2.ogg", "music3.ogg"]


def decode(path):
    info = subprocess.run(["soxi", "-r", path], capture_output=True, text=True, check=True)
    rate = int(info.stdout.strip())
    ch = int(subprocess.run(["soxi", "-c", path], capture_output=True, text=True, check=True).stdout.strip())
    raw = subprocess.run(["sox", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-"],
                         capture_output=True, check=True).stdout
    data = np.frombuffer(raw, dtype="<f4").reshape(-1, ch)
    return data, rate


def dbfs(x):
    return 20 * np.log10(max(x, 1e-12))


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    if len(argv) != 1:
        print(__doc__)
        return 2
    folder = argv[0]
    failed = 0
    print("%-24s %9s %10s  %s" % ("file", "length s", "peak dBFS", "notes"))
    for name in SOUNDS + TRACKS:
        path = os.path.join(folder, name)
        notes = []
        try:
            data, rate = decode(path)
        except Exception as e:  # report and keep going with the other files
            print("%-24s %9s %10s  FAIL: does not decode (%s)" % (name, "-", "-", e))
            failed += 1
            continue
        length = len(data) / rate
        peak = float(np.max(np.abs(data)))
        ok = dbfs(peak) < -1.0
        if not ok:
            notes.append("FAIL: peak not below -1 dBFS")
        if name in TRACKS:
            if length < 90:
                ok = False
                notes.append("FAIL: shorter than 90 s")
            steps = np.abs(np.diff(data, axis=0))
            seam = float(np.max(np.abs(data[0] - data[-1])))
            typical = float(np.percentile(steps, 99.9))
            notes.append("loop seam %.4f (99.9%% of steps <= %.4f)" % (seam, typical))
            if seam > typical:
                ok = False
                notes.append("FAIL: click at the loop point")
        else:
            if not 0.05 <= length <= 6.0:
                ok = False
                notes.append("FAIL: length out of range")
            edge = max(float(np.max(np.abs(data[:8]))), float(np.max(np.abs(data[-8:]))))
            if edge > 0.01:
                ok = False
                notes.append("FAIL: starts or ends with a click (%.3f)" % edge)
        print("%-24s %9.3f %10.2f  %s" % (name, length, dbfs(peak), "; ".join(notes) or "ok"))
        failed += 0 if ok else 1
    print("%d passed, %d failed" % (len(SOUNDS + TRACKS) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
