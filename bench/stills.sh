#!/usr/bin/env bash
# Still pictures for before/after comparisons of the drawing code: the gameplay screen (a busy
# crowded well, played automatically), the level selection and the main menu, each saved after
# a fixed number of fixed updates on a counted clock with fixed seeds (see the harness's
# --still), at 1280x800 under Xvfb with Mesa's software renderer. The caches of slowly moving
# layers catch up on every frame of such a run, so a still is what the layers draw.
#
#   bench/stills.sh OUT_DIR [BUILD_DIR] [harness options]...
#
# Compare two sets with: compare -metric AE -fuzz 2% before/X.png after/X.png diff.png
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$(mkdir -p "$1" && cd "$1" && pwd)"
BUILD="$(cd "${2:-$ROOT/build}" && pwd)"
shift $(($# < 2 ? $# : 2))
HARNESS="$BUILD/tests/e2e/harness/tilvan_harness"
DATA="$BUILD/game/data"
[ -x "$HARNESS" ] || { echo "stills: build first ($HARNESS missing)" >&2; exit 1; }

source "$(dirname "$0")/bench_lib.sh"
bench_workdir stills
bench_display
ln -s "$DATA" "$WORK/data"
printf 'fullscreen=0\nmusicenabled=0\nmusicvolume=50\nscreenheight=800\nscreenwidth=1280\nsoundenabled=0\nsoundvolume=100\nvibration=0\n' >"$WORK/config.cfg"
export ALSOFT_DRIVERS=null

shoot()
{
    local scene="$1" updates="$2"
    shift 2
    rm -f "$WORK/savegame.kvs"
    (cd "$WORK" && timeout 120 "$HARNESS" --new-save --seed 11 --scene "$scene" --still "$updates" "$OUT/$scene-" "$@" \
        >"$WORK/stdout.txt" 2>&1) || { echo "stills: the game failed in scene $scene" >&2; tail -n 20 "$WORK/log.txt" >&2; exit 1; }
}
shoot game 400,1000,1500 --bench-level "$@"
shoot levelselect 400 "$@"
shoot mainmenu 400 "$@"
ls "$OUT"
