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
# Scenes: SCENES="game levelselect mainmenu pause fade" (the default runs all five, one game
# process each). --hide bg_arcade / --hide game_main leave a screen out, to see what it costs;
# hiding both measures the empty frame (clear, present) on this machine. --pace keeps the
# game's own frame pacing (then fps and CPU are what a player's machine would spend);
# --antialiasing N asks for another multisampling level than the game would.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
SECONDS_RUN="${2:-15}"
SCENES="${SCENES:-game levelselect mainmenu pause fade}"
shift $(($# < 2 ? $# : 2))
HARNESS="$BUILD/tests/e2e/harness/tilvan_harness"
DATA="$BUILD/game/data"
[ -x "$HARNESS" ] || { echo "frametime: build first ($HARNESS missing)" >&2; exit 1; }
[ -f "$DATA/textures.kpk" ] || { echo "frametime: game data missing in $DATA" >&2; exit 1; }

WORK="$(mktemp -d /tmp/tilvan-frametime-XXXXXX)"
PIDS=()
cleanup()
{
    local p
    for p in "${PIDS[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

for n in $(seq 120 250); do
    [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] && break
done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
export DISPLAY=":$n"
for i in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
jwm >/dev/null 2>&1 &
PIDS+=($!)
sleep 0.3

ln -s "$DATA" "$WORK/data"
printf 'fullscreen=0\nmusicenabled=0\nmusicvolume=50\nscreenheight=800\nscreenwidth=1280\nsoundenabled=1\nsoundvolume=100\nvibration=0\n' >"$WORK/config.cfg"
export ALSOFT_DRIVERS=null
echo "frametime: 1280x800, Mesa $(glxinfo 2>/dev/null | grep -o 'OpenGL renderer string: .*' | cut -d: -f2 || echo '?'), load $(cut -d' ' -f1-3 /proc/loadavg)"
for scene in $SCENES; do
    rm -f "$WORK/report.txt" "$WORK/savegame.kvs"
    (cd "$WORK" && timeout $((SECONDS_RUN + 60)) "$HARNESS" --bench-level --new-save --seed 11 --scene "$scene" \
        --frametime 4 "$SECONDS_RUN" "$WORK/report.txt" "$@" >"$WORK/stdout.txt" 2>&1) ||
        { echo "frametime: the game failed in scene $scene" >&2; tail -n 20 "$WORK/log.txt" >&2; exit 1; }
    cat "$WORK/report.txt"
    echo
done
