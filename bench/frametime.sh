#!/usr/bin/env bash
# Frame-time run: the real game (through the test harness) on a crowded Arcade well under
# Xvfb with Mesa's software renderer, frame pacing off, an automatic player dropping a pair
# every quarter second so that groups keep bursting (particles, shakes, colour-split flashes).
# Reports, per scene, the median and 99th percentile of one frame's cost (events, updates,
# drawing of every screen, post-effect passes, present), the CPU time per frame (all threads,
# the software renderer's included) and the process's peak memory; the gameplay scene also
# splits frames without an effect running from frames with the colour-split pass.
#
#   bench/frametime.sh [BUILD_DIR] [SECONDS] [harness options]...   (defaults: build, 15)
#
# Scenes: SCENES="game levelselect mainmenu pause tutorial fade" (the default runs all six, one game
# process each). --hide bg_arcade / --hide game_main leave a screen out, to see what it costs;
# hiding both measures the empty frame (clear, present) on this machine. --pace keeps the
# game's own frame pacing (then fps and CPU are what a player's machine would spend);
# --antialiasing N asks for another multisampling level than the game would. BENCH_CORES=2
# runs it on two processors only, the renderer's threads with it (see bench_lib.sh).
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"
bench_pin_cores "$@"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
SECONDS_RUN="${2:-15}"
SCENES="${SCENES:-game levelselect mainmenu pause tutorial fade}"
shift $(($# < 2 ? $# : 2))
HARNESS="$BUILD/tests/e2e/harness/tilvan_harness"
DATA="$BUILD/game/data"
[ -x "$HARNESS" ] || { echo "frametime: build first ($HARNESS missing)" >&2; exit 1; }
[ -f "$DATA/textures.kpk" ] || { echo "frametime: game data missing in $DATA" >&2; exit 1; }

bench_workdir frametime

bench_display

ln -s "$DATA" "$WORK/data"
printf 'fullscreen=0\nmusicenabled=0\nmusicvolume=50\nscreenheight=800\nscreenwidth=1280\nsoundenabled=1\nsoundvolume=100\nvibration=0\n' >"$WORK/config.cfg"
export ALSOFT_DRIVERS=null
echo "frametime: 1280x800, load $(cut -d' ' -f1-3 /proc/loadavg)"
# The renderer as the game itself found it (its log), not through a tool the machine may lack.
RENDERER_SHOWN=
for scene in $SCENES; do
    rm -f "$WORK/report.txt" "$WORK/savegame.kvs"
    (cd "$WORK" && timeout $((SECONDS_RUN + 60)) "$HARNESS" --bench-level --new-save --seed 11 --scene "$scene" \
        --frametime 4 "$SECONDS_RUN" "$WORK/report.txt" "$@" >"$WORK/stdout.txt" 2>&1) ||
        { echo "frametime: the game failed in scene $scene" >&2; tail -n 20 "$WORK/log.txt" >&2; exit 1; }
    if [ -z "$RENDERER_SHOWN" ]; then
        echo "frametime: $(grep -o -m1 'Renderer ".*' "$WORK/log.txt" || echo 'renderer unknown')"
        RENDERER_SHOWN=1
    fi
    cat "$WORK/report.txt"
    echo
done
