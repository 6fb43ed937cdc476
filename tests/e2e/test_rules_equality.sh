#!/usr/bin/env bash
# The gameplay screen runs the very rules the level proof runs. Each game below is played twice:
# once headless on GameBoard alone (tilvan_replay: the solver's moves for Puzzle stages, the
# scripted player for Arcade games), and once on the real gameplay screen of the running game,
# driven by the harness with the same seed and moves. After every drop both write the well
# block by block, the counters, the result, the update count and a fingerprint of the
# generator; the two traces must be identical.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harness/harness_lib.sh"

REPLAY="${TILVAN_BUILD_DIR}/tests/e2e/harness/tilvan_replay"
LEVELS_TOOL="${TILVAN_BUILD_DIR}/tools/levels/tilvan_levels"
[ -x "$REPLAY" ] || fail "tilvan_replay not built: $REPLAY"

# Arcade levels whose pieces hold bombs and row-clear blocks, compiled (and proven) by the
# level tool.
FIXTURE_LEVELS="$E2E_ARTIFACTS/replay_arcade.dat"
"$LEVELS_TOOL" build --out "$FIXTURE_LEVELS" "$(dirname "$0")/fixtures/replay_arcade.txt" >/dev/null ||
    fail "the fixture levels do not build"

start_display 1024x768

# equal NAME LEVELFILE MODE LEVEL SEED: both runs of one game, traces compared. Leaves the
# headless summary in SUMMARY.
equal()
{
    local name="$1" levels="$2" mode="$3" level="$4" seed="$5"
    local out="$E2E_ARTIFACTS/$name"
    SUMMARY="$("$REPLAY" --levels "$levels" --mode "$mode" --level "$level" --seed "$seed" \
        --line "$out.line" --trace "$out.headless.trace")" || fail "$name: headless run failed"
    fresh_workdir
    game_config 1024 768
    start_game --mode "$mode" --level "$level" --seed "$seed" --new-save --levels "$levels" \
        --replay "$out.line" --trace "$E2E_WORK/game.trace"
    wait_game_exit 240
    [ "$GAME_RC" = 0 ] || fail "$name: harness exit code $GAME_RC"
    cp "$E2E_WORK/game.trace" "$out.game.trace"
    grep -qF "ReplayProbe: line of" "$E2E_WORK/log.txt" || fail "$name: the line was not played out"
    local drops
    drops=$(grep -c '^drop ' "$out.headless.trace" || true)
    [ "$drops" -ge 1 ] || fail "$name: no drop in the headless trace"
    if ! diff -u "$out.headless.trace" "$out.game.trace" >"$out.diff"; then
        head -c 3000 "$out.diff"
        fail "$name: the gameplay screen and the headless rules differ (see $out.diff)"
    fi
    tail -n 1 "$out.game.trace" | grep -q " result 2 " || fail "$name: the line did not win: $(tail -n 1 "$out.game.trace" | cut -c1-120)"
    log "$name: $drops drops identical ($SUMMARY)"
}

deaths() { echo "$SUMMARY" | grep -o "$1 [0-9]*" | grep -o '[0-9]*$'; }

# Puzzle stages with the solver's moves (1, 3 and 5 drops).
for level in 1 8 16; do
    equal "puzzle-$level" "$TILVAN_DATA_DIR/levels.dat" puzzle "$level" 1
done

# Scripted Arcade games: bursts, bombs and row clears.
for game in "1 3" "2 1"; do
    set -- $game
    equal "arcade-$1-seed-$2" "$FIXTURE_LEVELS" arcade "$1" "$2"
    [ "$(deaths bomb)" -ge 1 ] && [ "$(deaths rowclear)" -ge 1 ] && [ "$(deaths colour)" -ge 8 ] ||
        fail "arcade-$1-seed-$2 did not set off bursts, bombs and row clears: $SUMMARY"
done
log "ok"
