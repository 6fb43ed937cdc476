#!/usr/bin/env bash
# From a fresh start to the level selection and back: the main menu without a save, a new
# game writing a 20-byte save, "Continue" offered first afterwards and after a restart, the
# confirmation before a new game replaces a save (Escape keeps it, Return replaces it), the
# credits, and Quit.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/flow_lib.sh"

FRESH_SAVE="4b56530000000000000008007361766567616d65" # "KVS\0", 6 zero bytes, 8, "savegame"

start_display 1920x1080
start_menu_game
grep -qF "MenuMain::LoadContent() Unable to load saved game..." "$E2E_WORK/log.txt" || fail "a fresh start found a save"
screenshot 1-fresh-main-menu

# Credits from the main menu and back (Escape).
tap Down Down Down Return
wait_log "ScreenManager::ActivateScreen() Activating screen with ID menu_credits"
sleep 1
screenshot 2-credits
tap Escape
wait_log "ScreenManager::DeactivateScreen() Deactivating screen with ID menu_credits"

# New Game: first item of the four, a fresh save, then the level selection.
tap Up Up Return
wait_file savegame.kvs
wait_log "ScreenManager::ActivateScreen() Activating screen with ID menu_levelselect"
[ "$(stat -c %s "$E2E_WORK/savegame.kvs")" = 20 ] || fail "save is $(stat -c %s "$E2E_WORK/savegame.kvs") bytes"
[ "$(save_hex)" = "$FRESH_SAVE" ] || fail "save holds $(save_hex)"
sleep 1
screenshot 3-level-selection
log "ok: new game wrote the 20-byte save and opened the level selection"

# Back to the main menu: "Continue" is there now, first.
tap Escape
wait_menu_ready
screenshot 4-main-menu-with-continue
tap Escape
wait_game_exit 20
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC after Escape on the main menu"

# A save with progress: Arcade 3, Puzzle 1, Arcade tutorial seen.
printf 'KVS\0\3\0\1\0\1\0\10\0savegame' >"$E2E_WORK/savegame.kvs"
PROGRESS_SAVE="$(save_hex)"
start_menu_game
grep -qF "MenuMain::LoadContent() Loading old save..." "$E2E_WORK/log.txt" || fail "the save was not loaded"
screenshot 5-restart-continue-first
# Continue first: Down once selects it, Down again "New Game", which asks first.
tap Down Down Return
wait_log "ScreenManager::ActivateScreen() Activating screen with ID menu_confirm"
sleep 1
screenshot 6-confirmation
tap Escape
wait_log "ScreenManager::DeactivateScreen() Deactivating screen with ID menu_confirm"
[ "$(save_hex)" = "$PROGRESS_SAVE" ] || fail "Escape changed the save: $(save_hex)"
grep -qF "Activating screen with ID menu_levelselect" "$E2E_WORK/log.txt" && fail "Escape started a game"
sleep 0.3
screenshot 7-confirmation-escaped
log "ok: Escape on the confirmation keeps the save"

# The main menu has its focus back and its selection unchanged: Return asks again; this time
# Return replaces the save.
tap Return
wait_log_count "ScreenManager::ActivateScreen() Activating screen with ID menu_confirm" 2
sleep 0.3
tap Return
wait_log "ScreenManager::ActivateScreen() Activating screen with ID menu_levelselect"
[ "$(save_hex)" = "$FRESH_SAVE" ] || fail "Return did not replace the save: $(save_hex)"
sleep 1
screenshot 8-new-game-after-confirmation
log "ok: Return on the confirmation replaced the save"

# Back out and quit through the menu item.
tap Escape
wait_menu_ready
tap Up Return
wait_game_exit 20
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC after Quit"
log "passed"
