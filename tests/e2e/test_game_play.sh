#!/usr/bin/env bash
# The gameplay screen through the test harness: an Arcade level started directly, a scripted
# drop sequence with the default keys until a group explodes, screenshots before, during and
# after the burst, the score in the log, and the screen's log lines through a clean exit.
# Then Puzzle level 1, whose single drop always wins.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harness/harness_lib.sh"

destroyed_lines() { grep -c 'GameArcade::Update() .* destroyed, score ' "$E2E_WORK/log.txt" || true; }

# ---- Arcade: drop pairs across the well until something explodes
fresh_workdir
game_config 1280 800
start_display 1280x800
start_game --mode arcade --level 1 --seed 7
wait_log "GameArcade::LoadContent() Content loaded" 60
wait_log "Core::Loop() Entering main loop" 30
wait_window
for line in "GameArcade::LoadContent() Loading content..." \
    "BackgroundArcade::LoadContent() Content loaded" \
    "GameArcade::OnActivate() Arcade level 1 started, board at (812, 150)"; do
    grep -qF -- "$line" "$E2E_WORK/log.txt" || fail "log lacks: $line"
done
sleep 1.5 # the fade from black
f12_shot arcade-0-start

# Pairs dropped on these column pairs in turn: the selector is pushed to the left wall, then
# moved right. The level has two colours, so a group of four comes soon.
columns=(0 1 2 3 4 0 2 4 1 3 0 2 4 1 3)
drops=0
exploded=""
for c in "${columns[@]}"; do
    press Left Left Left Left
    for i in $(seq 1 "$c"); do press Right; done
    press Down
    drops=$((drops + 1))
    [ "$drops" = 2 ] && f12_shot arcade-1-before
    # The pair falls, lands, and a group it completes bursts after a short delay: watch the
    # log for the burst before touching a key again.
    for i in $(seq 1 30); do
        [ "$(destroyed_lines)" -gt 0 ] && { exploded=yes; break; }
        sleep 0.1
    done
    [ -n "$exploded" ] && break
done
[ -n "$exploded" ] || fail "no group exploded after $drops drops"
# The game's own screenshots, a quick tap each: they show the frame right after the first burst
# and one a moment later, while the group's other blocks burst.
PRESS_HOLD=0.03 f12_shot arcade-2-during
PRESS_HOLD=0.03 f12_shot arcade-2b-during
log "a group exploded after $drops drops"
sleep 3 # the particles fade, the shown score counts up
f12_shot arcade-3-after
# The game's screenshots show the well, not a black frame.
for shot in arcade-1-before arcade-2-during arcade-3-after; do
    mean="$(/usr/bin/convert "$E2E_ARTIFACTS/$shot.png" -format '%[fx:int(mean*1000)]' info:)"
    [ "${mean:-0}" -gt 50 ] || fail "the game's screenshot $shot.png is (nearly) black: mean $mean/1000"
done
score="$(grep -o 'destroyed, score [0-9]*' "$E2E_WORK/log.txt" | tail -n 1 | grep -o '[0-9]*$')"
[ "${score:-0}" -ge 200 ] || fail "score after the burst is '${score}', expected at least 4 x 50"
press Escape
wait_game_exit 30
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
grep -qF "GameArcade::UnloadContent() Unloading content" "$E2E_WORK/log.txt" || fail "no unload line"
grep -qF "BackgroundArcade::UnloadContent() Unloading content" "$E2E_WORK/log.txt" || fail "no background unload line"
log "ok: arcade, score $score"

# ---- Puzzle level 1, played with the moves the level tool's solver finds for it: the level is
# won and the save game unlocks Puzzle level 2.
SOLVER="${TILVAN_BUILD_DIR}/tools/levels/tilvan_levels"
[ -x "$SOLVER" ] || fail "level tool not built: $SOLVER"
# "puzzle 1 <name> moves 1 ... 0.00s  4 3s": after the time come the moves, the left column
# of the pair counted from 1, "s" for a swap first.
solution="$( ("$SOLVER" solve "${TILVAN_SOURCE_DIR:?}/assets/levels/puzzle.txt" || true) |
    awk '!done && $1 == "puzzle" && $2 == "1" { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+\.[0-9]+s$/) { for (j = i + 1; j <= NF; j++) printf "%s ", $j; done = 1; break } }')"
[ -n "$solution" ] || fail "the solver gave no moves for Puzzle level 1"
log "Puzzle level 1 solution: $solution"

fresh_workdir
F12_COUNT=0
game_config 1280 720
start_game --mode puzzle --level 1 --seed 1 --new-save
wait_log "Core::Loop() Entering main loop" 60
wait_window
grep -qF "GameArcade::OnActivate() Puzzle level 1 started, board at (812, 110)" "$E2E_WORK/log.txt" ||
    fail "puzzle start line missing"
sleep 3 # the fade from black; a group the level starts with bursts and the well settles
f12_shot puzzle-1-before
for move in $solution; do
    press Left Left Left Left
    for i in $(seq 2 "${move%s}"); do press Right; done
    [ "${move%s}" != "$move" ] && press space
    press Down
    sleep 3 # the player waits for the well to rest before the next move
done
screenshot puzzle-2-after-drop
wait_log "GameArcade::HandleMessage() Level won with score" 20
sleep 1
f12_shot puzzle-3-won
[ -s "$E2E_WORK/savegame.kvs" ] || fail "a won level writes the save game"
# Progress bytes after the magic: Puzzle level 2 unlocked (16-bit little-endian at offset 6).
[ "$(od -An -tu1 -j6 -N2 "$E2E_WORK/savegame.kvs" | tr -s ' ')" = " 1 0" ] ||
    fail "Puzzle level 2 not unlocked in the save: $(od -An -tu1 "$E2E_WORK/savegame.kvs")"
press Escape
wait_game_exit 30
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
log "passed"
