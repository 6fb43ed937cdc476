#!/usr/bin/env bash
# Puzzle undo and hint as a player meets them: the Puzzle tutorial names both keys, a stage is
# lost by careless drops, the result screen's "Undo last drop" takes the last one back, the hint
# says when no win is left and undo goes further back, then the hints are followed to a win.
# The result screen shows the run against the record with its stars, records.kvs holds the
# stage, and the level selection shows it beside the stage. Screenshots of every step.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harness/harness_lib.sh"

LEVELS_TOOL="${TILVAN_BUILD_DIR}/tools/levels/tilvan_levels"
[ -x "$LEVELS_TOOL" ] || fail "level tool not built: $LEVELS_TOOL"
# The first shipped Puzzle stage with three drops or more (the stages change; their moves are
# read from the level file). awk reads to the end: leaving early would kill the tool with
# SIGPIPE while it still writes, and under pipefail that ends this script without a word.
STAGE="$("$LEVELS_TOOL" decompile "$TILVAN_DATA_DIR/levels.dat" |
    awk '/^mode / { mode = $2 } mode == "puzzle" && /^level / { level = $2 } mode == "puzzle" && /^moves / && $2 >= 3 && pick == "" { pick = level } END { print pick }')"
[ -n "$STAGE" ] || fail "no Puzzle stage with three drops in the level file"
log "Puzzle stage $STAGE"

hint_lines() { grep -c 'GameArcade::HintStep() ' "$E2E_WORK/log.txt" || true; }
# wait_hint COUNT: waits until the log holds more than COUNT hint answers; prints the last.
wait_hint()
{
    local before="$1" i
    for i in $(seq 1 300); do
        [ "$(hint_lines)" -gt "$before" ] && { grep 'GameArcade::HintStep() ' "$E2E_WORK/log.txt" | tail -n 1; return 0; }
        sleep 0.1
    done
    fail "no hint answer within 30 s"
}

fresh_workdir
game_config 1024 768
start_display 1024x768
start_game --mode puzzle --level "$STAGE" --seed 1 --new-save --tutorials-due --unlocked "$STAGE"
wait_log "Core::Loop() Entering main loop" 60
wait_window
wait_log "GameTutorial::OnActivate() Showing the Puzzle tutorial" 30
sleep 1.5 # the tutorial fades in
f12_shot help-0-tutorial
press Return
wait_log "GameTutorial::HandleInput() Tutorial dismissed" 10
sleep 2
f12_shot help-1-start

# ---- lost: every pair dropped into the two left columns without a thought
for i in $(seq 1 12); do
    grep -qF "GameArcade::HandleMessage() Level" "$E2E_WORK/log.txt" && break
    press Left Left Left Left Down
    sleep 3
done
wait_log "GameArcade::HandleMessage() Level " 20
grep -qF "GameArcade::HandleMessage() Level lost" "$E2E_WORK/log.txt" || fail "the careless drops won the stage"
sleep 2 # the banner bounces in
f12_shot help-2-lost

# ---- the result screen's "Undo last drop" (Backspace) takes the losing drop back
press BackSpace
wait_log "GameOver::HandleInput() Last drop undone" 10
grep -qF "GameArcade::UndoLastDrop() Drop undone" "$E2E_WORK/log.txt" || fail "the undo did not reach the well"
sleep 1
f12_shot help-3-undone

# ---- hints: where no win is left the hint says so; undo further back until one is found
found=""
for i in $(seq 1 12); do
    before="$(hint_lines)"
    press h
    answer="$(wait_hint "$before")"
    log "hint: $answer"
    case "$answer" in
    *"Hint: column"*) found="$answer"; break ;;
    *"No win from here"*)
        [ -f "$E2E_ARTIFACTS/help-4-nowin.png" ] || f12_shot help-4-nowin
        press BackSpace
        wait_log "GameArcade::UndoLastDrop() " 10
        sleep 0.5
        ;;
    *) fail "unexpected hint answer: $answer" ;;
    esac
done
[ -n "$found" ] || fail "no hint found even at the stage's start"
f12_shot help-5-hint

# ---- follow the hints to the end: the selector is already on the pair, swap when told
answer="$found"
for i in $(seq 1 12); do
    case "$answer" in
    *", swap,"*) press space ;;
    *", no swap,"*) ;;
    *) fail "not a hint to follow: $answer" ;;
    esac
    press Down
    sleep 3 # the well comes to rest
    grep -qF "GameArcade::HandleMessage() Level" "$E2E_WORK/log.txt" && [ "$(grep -c 'GameArcade::HandleMessage() Level' "$E2E_WORK/log.txt")" -ge 2 ] && break
    before="$(hint_lines)"
    press h
    answer="$(wait_hint "$before")"
    log "hint: $answer"
done
wait_log "GameArcade::HandleMessage() Level won" 20
sleep 2
f12_shot help-6-won

# The run against the record: the first clear of the stage, hints counted, one star.
grep -qE "GameOver::OnActivate\(\) This run: [0-9]+ pts, [1-9][0-9]* undos, [1-9][0-9]* hints \| First clear of this stage" \
    "$E2E_WORK/log.txt" || fail "the result line lacks undos, hints or the record: $(grep 'GameOver::OnActivate() This run' "$E2E_WORK/log.txt")"
grep -qE "^puzzle $STAGE score=[0-9]+ clean=0 stars=1$" "$E2E_WORK/records.kvs" ||
    fail "records.kvs lacks the stage: $(cat "$E2E_WORK/records.kvs" 2>/dev/null)"
head -n 2 "$E2E_WORK/records.kvs" | tr '\n' ' ' | grep -qF "tilvan records version=1" || fail "records.kvs header"
# The save game keeps its format: "KVS", a zero, six progress bytes, the name's length and name
# (the harness's save has an empty name): the next stage unlocked, the Puzzle tutorial seen.
[ "$(od -An -tu1 "$E2E_WORK/savegame.kvs" | tr -s ' ')" = " 75 86 83 0 $((STAGE - 1)) 0 $STAGE 0 0 1 0 0" ] ||
    fail "savegame.kvs changed its format: $(od -An -tu1 "$E2E_WORK/savegame.kvs")"

press Escape # the harness quits on Escape (the core does until a main menu has loaded)
wait_game_exit 30
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
cp "$E2E_WORK/records.kvs" "$E2E_ARTIFACTS/records.kvs"

# ---- the level selection shows the record beside the stage (a new start reads records.kvs)
fresh_workdir
F12_COUNT=0
game_config 1024 768
cp "$E2E_ARTIFACTS/records.kvs" "$E2E_WORK/records.kvs"
start_game --scene levelselect --new-save --unlocked "$STAGE"
wait_log "MenuLevelSelect::LoadContent() Content loaded" 60
wait_window
sleep 1.5
press Right # over to the Puzzle column
for i in $(seq 2 "$STAGE"); do press Down; done
sleep 1.5 # the list scrolls to the stage
f12_shot help-7-levelselect
quit_with_escape 30
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"

# ---- the largest stage from its start: the "thinking" cue while the search runs off the main
# thread, a move cancels it, and a second search ends within its clock budget (with a hint,
# or saying none was found in time)
LARGEST="$("$LEVELS_TOOL" decompile "$TILVAN_DATA_DIR/levels.dat" |
    awk '/^mode / { mode = $2 } mode == "puzzle" && /^level / { level = $2 } mode == "puzzle" && /^moves / && $2 >= most { most = $2; pick = level } END { print pick }')"
fresh_workdir
F12_COUNT=0
game_config 1024 768
start_game --mode puzzle --level "$LARGEST" --seed 1 --new-save --unlocked "$LARGEST"
wait_log "GameArcade::OnActivate() Puzzle level $LARGEST started" 60
wait_window
sleep 2.5
PRESS_HOLD=0.1 press h
wait_log "GameArcade::RequestHint() Searching from" 10
PRESS_HOLD=0.05 f12_shot help-8-thinking
press Left
# The move stops the search; one that finished the very frame the move came is dropped instead
# (and says so), and one whose answer was shown before the move has nothing left to stop.
for i in $(seq 1 100); do
    grep -qE "GameArcade::(HintStep|CancelHintSearch)\(\) " "$E2E_WORK/log.txt" && break
    sleep 0.1
done
if grep -qF "GameArcade::CancelHintSearch() Hint search cancelled: the player moved on" "$E2E_WORK/log.txt"; then
    log "the move cancelled the search"
elif grep -qF "GameArcade::CancelHintSearch() Hint answer dropped: the player moved on" "$E2E_WORK/log.txt"; then
    log "the search finished as the move came: its answer dropped"
elif grep -qF "GameArcade::HintStep() " "$E2E_WORK/log.txt"; then
    log "the first search ended before the move (a fast solver): nothing to cancel"
else
    fail "the move neither stopped the search nor did the search answer within 10 s"
fi
before="$(hint_lines)"
press h
answer="$(wait_hint "$before")"
log "largest stage $LARGEST: $answer"
case "$answer" in
*"Hint: column"* | *"Out of budget after"*) ;;
*) fail "unexpected answer on the largest stage: $answer" ;;
esac
quit_with_escape 30

# ---- a damaged records file is set aside and play goes on
fresh_workdir
F12_COUNT=0
game_config 1024 768
printf 'tilvan records\nversion=1\npuzzle 1 score=oops\n' >"$E2E_WORK/records.kvs"
start_game --mode puzzle --level 1 --seed 1 --new-save
wait_log "GameArcade::OnActivate() Puzzle level 1 started" 60
wait_log "RecordsFile::Load() Damaged records file (line 3 damaged), set aside as records.kvs.bad" 5
[ -f "$E2E_WORK/records.kvs.bad" ] || fail "the damaged file was not kept as records.kvs.bad"
quit_with_escape 30
log "passed"
