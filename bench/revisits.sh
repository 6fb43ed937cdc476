#!/usr/bin/env bash
# Memory over repeated visits to a stage, as a player replaying stage 1 sees it: one game
# process, launched as a player starts it (Xvfb 1280x800 with jwm, the game's own frame pacing),
# New Game, then VISITS times: stage 1 from the level selection, a few seconds of play with a
# move and a drop every half second, the pause menu, back to the level selection. For each
# visit it prints the peak resident size (VmHWM, reset through /proc/PID/clear_refs before
# each leg) in play and on the way back, and the resident size once the level selection has
# settled. A first visit that peaks lower than the later ones shows memory a change of screen
# left behind.
#
#   bench/revisits.sh [BUILD_DIR] [VISITS]   (defaults: build, 6)
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"
bench_pin_cores "$@"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
VISITS="${2:-6}"
GAME="$BUILD/game/tilvan"
[ -x "$GAME" ] || { echo "revisits: build first ($GAME missing)" >&2; exit 1; }

bench_workdir revisits
bench_display
export ALSOFT_DRIVERS=null

bench_player_game "$BUILD"

# How often the log holds a line.
seen() { local n; n="$(grep -cF -- "$1" "$WORK/game/log.txt" 2>/dev/null)"; echo "${n:-0}"; }
wait_seen() # TEXT COUNT SECONDS
{
    local i
    for i in $(seq 1 $(($3 * 100))); do
        [ "$(seen "$1")" -ge "$2" ] && return 0
        sleep 0.01
    done
    echo "revisits: log never showed '$1' $2 times" >&2
    return 1
}
mb() { awk -v k="$1:" '$1 == k { printf "%.1f", $2 / 1024 }' "/proc/$GAME_PID/status"; }
reset_peak() { echo 5 >"/proc/$GAME_PID/clear_refs"; }

xdotool mousemove 0 0
(cd "$WORK/game" && exec "$GAME" >/dev/null 2>&1) &
GAME_PID=$!
PIDS+=($GAME_PID)
wait_seen "MenuMain::HandleInput() Menu ready" 1 60
WID="$(xdotool search --sync --name '^Tilvan$' | head -n 1)"
xdotool windowfocus --sync "$WID" 2>/dev/null || true
tap Down Return # New Game
wait_seen "Activating screen with ID menu_levelselect" 1 30
sleep 1.5
for visit in $(seq 1 "$VISITS"); do
    tap Return # stage 1
    wait_seen "GameArcade::OnActivate() Arcade level 1 started" "$visit" 30
    if [ "$visit" -eq 1 ]; then
        wait_seen "GameTutorial::OnActivate()" 1 30
        for i in $(seq 1 30); do
            [ "$(seen "GameTutorial::HandleInput() Tutorial dismissed")" -ge 1 ] && break
            tap Return
            sleep 0.3
        done
    fi
    sleep 1
    reset_peak
    for i in 1 2 3 4 5 6; do
        tap "$( ((RANDOM % 2)) && echo Left || echo Right)" Down
        sleep 0.3
    done
    play="$(mb VmHWM)"
    # A stage won meanwhile shows its result screen; its Escape leads back as well.
    paused="$(seen "GamePauseMenu::OnActivate() Paused")"
    levels="$(seen "Activating screen with ID menu_levelselect")"
    tap Escape
    sleep 0.8
    reset_peak
    [ "$(seen "GamePauseMenu::OnActivate() Paused")" -gt "$paused" ] && tap Down Down Down Return
    for i in $(seq 1 5); do
        wait_seen "Activating screen with ID menu_levelselect" $((levels + 1)) 4 2>/dev/null && break
        tap Escape
    done
    [ "$(seen "Activating screen with ID menu_levelselect")" -gt "$levels" ] ||
        { echo "revisits: the game did not go back to the level selection" >&2; exit 1; }
    sleep 3
    printf 'visit %d: play peak %6.1f MB, way back peak %6.1f MB, level selection settled at %6.1f MB\n' \
        "$visit" "$play" "$(mb VmHWM)" "$(mb VmRSS)"
done
