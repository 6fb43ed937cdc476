#!/usr/bin/env bash
# Soak run: the real game (through the test harness) plays Arcade stage 1 under Xvfb for a
# while with its normal frame pacing, retrying after every result as a player would, and the
# process's resident memory (VmRSS) is sampled every few seconds. Prints the first, last and
# largest sample and the growth per minute (least squares over the samples after the first
# minute, when the game has settled), so that slow growth over a long session shows.
#
#   bench/soak.sh [MINUTES] [BUILD_DIR]      (defaults: 30, build)
#
# SOAK_SAMPLE_SECONDS (default 10) sets the sampling interval; the samples go to
# soak-samples.txt in the current folder (seconds, VmRSS in KiB).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
MINUTES="${1:-30}"
BUILD="$(cd "${2:-$ROOT/build}" && pwd)"
STEP="${SOAK_SAMPLE_SECONDS:-10}"
HARNESS="$BUILD/tests/e2e/harness/tilvan_harness"
DATA="$BUILD/game/data"
[ -x "$HARNESS" ] || { echo "soak: build first ($HARNESS missing)" >&2; exit 1; }
[ -f "$DATA/levels.dat" ] || { echo "soak: game data missing in $DATA" >&2; exit 1; }

SAMPLES="$PWD/soak-samples.txt"
source "$(dirname "$0")/bench_lib.sh"
bench_workdir soak

bench_display

ln -s "$DATA" "$WORK/data"
printf 'fullscreen=0\nmusicenabled=1\nmusicvolume=50\nscreenheight=800\nscreenwidth=1280\nsoundenabled=1\nsoundvolume=100\nvibration=1\n' >"$WORK/config.cfg"
export ALSOFT_DRIVERS=null
SECONDS_RUN=$((MINUTES * 60))
echo "soak: Arcade stage 1 for $MINUTES min at 1280x800, sampling every ${STEP}s, load $(cut -d' ' -f1-3 /proc/loadavg)"
(cd "$WORK" && exec "$HARNESS" --mode arcade --level 1 --seed 7 --new-save --soak "$SECONDS_RUN" \
    >"$WORK/stdout.txt" 2>&1) &
GAME=$!
PIDS+=("$GAME")

# Samples start once the game is playing, so that the first one is a whole game's memory.
for i in $(seq 1 600); do
    grep -qF "Harness: mode" "$WORK/log.txt" 2>/dev/null && break
    kill -0 "$GAME" 2>/dev/null || break
    sleep 0.1
done
: >"$SAMPLES"
START=$(date +%s)
# The harness is the subshell's exec'd child, so its PID is $GAME itself.
while kill -0 "$GAME" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$GAME/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(($(date +%s) - START)) $rss" >>"$SAMPLES"
    sleep "$STEP"
    [ $(($(date +%s) - START)) -gt $((SECONDS_RUN + 120)) ] && { echo "soak: the game did not end" >&2; exit 1; }
done
wait "$GAME" || { echo "soak: the game failed" >&2; tail -n 20 "$WORK/log.txt" >&2; exit 1; }
grep -h "SoakPlayer::Update()" "$WORK/log.txt" | sed 's/^/soak: /' || true

awk '
    { t[NR] = $1; m[NR] = $2 / 1024.0 }
    END {
        if (NR < 2) { print "soak: too few samples"; exit 1 }
        max = m[1]
        for (i = 1; i <= NR; i++) if (m[i] > max) max = m[i]
        n = 0; sx = 0; sy = 0; sxx = 0; sxy = 0; first = -1
        for (i = 1; i <= NR; i++) if (t[i] >= 60) {
            if (first < 0) first = i
            x = t[i] / 60.0; n++; sx += x; sy += m[i]; sxx += x * x; sxy += x * m[i]
        }
        slope = (n > 1 && n * sxx - sx * sx > 0) ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0
        printf "soak: %d samples over %.1f min\n", NR, t[NR] / 60.0
        printf "soak: VmRSS first %.1f MB (at %d s), last %.1f MB, max %.1f MB\n", m[1], t[1], m[NR], max
        if (first > 0)
            printf "soak: after the first minute: %.1f MB -> %.1f MB (%+.2f %%), slope %+.3f MB/min\n",
                m[first], m[NR], 100.0 * (m[NR] - m[first]) / m[first], slope
    }' "$SAMPLES"
