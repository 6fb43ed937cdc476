#!/usr/bin/env bash
# Crash-safe writes: a process rewriting savegame.kvs, config.cfg and bindings.cfg with the
# game's own writers is killed (SIGKILL) at 250 random moments; after every kill each file
# must hold one whole version. Then the game starts in that folder, where the last kill and
# an older version of the game (".tmp<pid>" names) left temporary files: start-up removes
# them all with a log line each, and no temporary file remains.
source "$(dirname "$0")/lib.sh"

KILLER="${TILVAN_BUILD_DIR:?}/tests/tilvan_kill_writes"
[ -x "$KILLER" ] || fail "missing $KILLER"

(cd "$E2E_WORK" && timeout 200 "$KILLER" 250 120) >"$E2E_ARTIFACTS/kill_writes.txt" 2>&1 ||
    { cat "$E2E_ARTIFACTS/kill_writes.txt"; fail "kill test failed"; }
cat "$E2E_ARTIFACTS/kill_writes.txt"

# What a killed older version of the game left, and a temporary file of the last kill for sure.
printf 'half' >"$E2E_WORK/config.cfg.tmp23571"
printf 'half' >"$E2E_WORK/savegame.kvs.tmp4242"
printf 'half' >"$E2E_WORK/bindings.cfg.tmp"
expected=$(cd "$E2E_WORK" && ls -1 | grep -E '\.(cfg|kvs)\.tmp[0-9]*$' | sort)
# The settings the writer left are not the game's; start from the game's own config.cfg so
# that the window opens at a known size (bindings.cfg and savegame.kvs stay as killed).
rm -f "$E2E_WORK/config.cfg"

start_display 1280x800
start_game
wait_log "Core::Loop() Entering main loop" 60
left=$(cd "$E2E_WORK" && ls -1 | grep -E '\.tmp[0-9]*$' || true)
[ -z "$left" ] || fail "temporary files remain after start-up: $left"
for name in $expected; do
    grep -qxF "Core::Init() Removed the leftover of an interrupted write: $name" "$E2E_WORK/log.txt" ||
        fail "no log line for the removed $name"
done
log "start-up removed: $(echo $expected)"
quit_with_escape
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
left=$(cd "$E2E_WORK" && ls -1 | grep -E '\.tmp[0-9]*$' || true)
[ -z "$left" ] || fail "temporary files remain after the game ended: $left"
log "passed"
