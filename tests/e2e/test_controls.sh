#!/usr/bin/env bash
# The Controls page: Escape gives up waiting for a key, a free key binds at once, "Reset to
# Defaults" brings every binding back, a key already in use swaps places with the other action;
# bindings.cfg follows each change. Then the game, started again, drops with the new key and
# no longer with the old one.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/flow_lib.sh"

binding() { sed -n "s/^$1=//p" "$E2E_WORK/bindings.cfg"; }

start_display 1280x800
printf 'fullscreen=0\nmusicenabled=0\nmusicvolume=50\nscreenheight=800\nscreenwidth=1280\nsoundenabled=1\nsoundvolume=100\nvibration=1\n' \
    >"$E2E_WORK/config.cfg"
start_menu_game
# Main page without a save: Down twice is Options; Up from its first line wraps to "Controls >".
tap Down Down Return
sleep 0.3
tap Up
sleep 0.3
screenshot 1-options-page
tap Return
sleep 0.8
screenshot 2-controls-page

# The page's lines: < Back, Move Left, Move Right, Swap, Drop, Restart, Undo, Hint, Pause, Reset.
tap Down Down Down Down Down Down Down Return # Hint
wait_log "ControlsPage::HandleInput() Waiting for a key for hint"
tap Escape
wait_log "ControlsPage::CancelCapture() No new key for hint"
[ "$(binding keyboard_hint)" = 7 ] || fail "Escape changed the hint key: $(binding keyboard_hint)"
grep -qF "Activating screen with ID menu_levelselect" "$E2E_WORK/log.txt" && fail "Escape left the page"
tap Return
wait_log_count "ControlsPage::HandleInput() Waiting for a key for hint" 2
sleep 0.3
screenshot 3-waiting-for-hint
tap j
wait_log "ControlsPage::HandleInput() keyboard_hint bound to J"
[ "$(binding keyboard_hint)" = 9 ] || fail "bindings.cfg holds keyboard_hint=$(binding keyboard_hint), expected 9 (J)"
log "ok: Escape cancels, J bound to Hint"

tap Down Down Return # Reset to Defaults
wait_log "GameCore::ResetBindings() Bindings back to their defaults"
[ "$(binding keyboard_hint)" = 7 ] || fail "reset left keyboard_hint=$(binding keyboard_hint)"
log "ok: reset to defaults"

# Drop onto S, a free key; then Swap onto S too: the two trade, Drop gets Space.
tap Up Up Up Up Up Return # Drop
wait_log "ControlsPage::HandleInput() Waiting for a key for drop"
tap s
wait_log "ControlsPage::HandleInput() keyboard_drop bound to S"
[ "$(binding keyboard_drop)" = 18 ] || fail "keyboard_drop=$(binding keyboard_drop), expected 18 (S)"
sleep 0.3
screenshot 4-drop-on-s
tap Up Return # Swap
wait_log "ControlsPage::HandleInput() Waiting for a key for swap"
tap s
wait_log "ControlsPage::HandleInput() keyboard_swap bound to S, swapped with keyboard_drop"
sleep 0.3
screenshot 5-swap-on-s-drop-on-space
[ "$(binding keyboard_swap)" = 18 ] || fail "keyboard_swap=$(binding keyboard_swap), expected 18 (S)"
[ "$(binding keyboard_drop)" = 57 ] || fail "keyboard_drop=$(binding keyboard_drop), expected 57 (Space)"
# Written through a temporary file renamed over the old one: nothing else is left beside it.
[ "$(find "$E2E_WORK" -maxdepth 1 -name 'bindings*' | wc -l)" = 1 ] || fail "stray files: $(ls "$E2E_WORK")"
log "ok: S on Drop, then on Swap: Drop took Space"

# Escape: back to Options (the bindings stay), Escape: back to the main page, Escape: quit.
tap Escape
sleep 0.3
tap Escape
wait_log "MenuMain::CancelOptions() Options restored"
sleep 0.3
tap Escape
wait_game_exit 20
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
[ "$(binding keyboard_drop)" = 57 ] || fail "leaving the menus changed keyboard_drop to $(binding keyboard_drop)"

# ---- The game started again reads the new bindings: Puzzle stage 1 is won by one drop one
# column right of the start. Down, the old drop key, does nothing now; Space drops.
source "$(dirname "$0")/harness/harness_lib.sh"
start_game --mode puzzle --level 1 --seed 1 --new-save
wait_log "Core::Loop() Entering main loop" 60
wait_window
wait_log "GameArcade::OnActivate() Puzzle level 1 started"
sleep 3 # the fade from black; the well settles
press Right
press Down
sleep 2
grep -qF "GameArcade::HandleMessage() Level" "$E2E_WORK/log.txt" && fail "Down still dropped after the rebinding"
f12_shot 6-game-after-down
press space
wait_log "GameArcade::HandleMessage() Level won with score" 20
sleep 1
f12_shot 7-won-with-space
press Escape
wait_game_exit 30
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
log "passed"
