#!/usr/bin/env bash
# Before and after at the same moment: bench/frametime.sh for two builds side by side, each on
# two processors of its own (0-1 and 2-3, swapped every round), so both meet the same load from
# whatever else the machine runs. On a shared machine the load changes within minutes by more
# than most single changes to the drawing save; runs one after the other then tell little,
# runs side by side still show which build is cheaper in every round. Both runs share the
# memory bus, so each figure is higher than a run alone gives: compare the pairs, not the
# figures with a run alone. Needs four processors.
#
#   bench/pair.sh BUILD_A BUILD_B [SCENES] [SECONDS] [ROUNDS] [harness options]...
#     SCENES   as for frametime.sh, quoted (default "game levelselect mainmenu pause tutorial fade")
#     SECONDS  of each run (default 10), ROUNDS per scene (default 3)
#
# Prints one line per build, round and scene: the median, p99, CPU per frame and peak memory.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
[ $# -ge 2 ] || { echo "usage: bench/pair.sh BUILD_A BUILD_B [SCENES] [SECONDS] [ROUNDS] [options]..." >&2; exit 2; }
A="$(cd "$1" && pwd)"
B="$(cd "$2" && pwd)"
SCENES="${3:-game levelselect mainmenu pause tutorial fade}"
SECONDS_RUN="${4:-10}"
ROUNDS="${5:-3}"
shift $(($# < 5 ? $# : 5))
[ "$(nproc --all)" -ge 4 ] || { echo "pair: needs four processors" >&2; exit 1; }
OUT="$(mktemp -d /tmp/tilvan-pair-XXXXXX)"
trap 'rm -rf "$OUT"' EXIT

# run BUILD CORES OUTFILE SCENE: one frame-time run on the given processors, the renderer's
# threads to match (frametime.sh's own pinning is skipped: BENCH_PINNED).
run()
{
    BENCH_PINNED=1 LP_NUM_THREADS=2 SCENES="$4" taskset -c "$2" bash "$HERE/frametime.sh" "$1" "$SECONDS_RUN" \
        "${OPTIONS[@]}" >"$3" 2>&1
}
OPTIONS=("$@")

summary()
{
    grep -E "all frames|CPU|peak memory" "$1" | sed 's/  */ /g; s/; textures hold.*//' | tr '\n' ' '
}

for scene in $SCENES; do
    for round in $(seq 1 "$ROUNDS"); do
        if [ $((round % 2)) = 1 ]; then ca=0-1 cb=2-3; else ca=2-3 cb=0-1; fi
        run "$A" "$ca" "$OUT/a.txt" "$scene" &
        first=$!
        # Apart by a moment, so the two displays do not take the same number.
        sleep 1.5
        run "$B" "$cb" "$OUT/b.txt" "$scene" &
        second=$!
        wait "$first" || { echo "pair: $A failed in $scene" >&2; tail -n 5 "$OUT/a.txt" >&2; exit 1; }
        wait "$second" || { echo "pair: $B failed in $scene" >&2; tail -n 5 "$OUT/b.txt" >&2; exit 1; }
        echo "$scene round $round A ($ca): $(summary "$OUT/a.txt")"
        echo "$scene round $round B ($cb): $(summary "$OUT/b.txt")"
    done
done
