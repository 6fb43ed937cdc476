#!/usr/bin/env bash
# The gameplay screen on the three window sizes, in both modes: the board's corner where the
# layout puts it, and an F12 screenshot of each for people to look at.
source "$(dirname "$0")/lib.sh"

source "$(dirname "$0")/harness/harness_lib.sh"

start_display 1280x800
check()
{
    local w="$1" h="$2" mode="$3" corner="$4" name
    name="$mode-${w}x${h}"
    fresh_workdir
    F12_COUNT=0
    game_config "$w" "$h"
    start_game --mode "$mode" --level 1 --seed 3
    wait_log "Core::Loop() Entering main loop" 60
    wait_window
    [ "$(window_size)" = "${w}x${h}" ] || fail "$name: window is $(window_size)"
    local title="Arcade"
    [ "$mode" = puzzle ] && title="Puzzle"
    grep -qF "GameArcade::OnActivate() $title level 1 started, board at $corner" "$E2E_WORK/log.txt" ||
        fail "$name: board not at $corner: $(grep 'board at' "$E2E_WORK/log.txt" | tail -n 1)"
    sleep 2 # past the fade from black
    f12_shot "$name"
    press Escape
    wait_game_exit 30
    [ "$GAME_RC" = 0 ] || fail "$name: exit code $GAME_RC"
    log "ok: $name, board at $corner"
}

check 1024 768 arcade "(684, 134)"
check 1280 720 arcade "(812, 110)"
check 1280 800 arcade "(812, 150)"
check 1024 768 puzzle "(684, 134)"
check 1280 720 puzzle "(812, 110)"
check 1280 800 puzzle "(812, 150)"
log "passed"
