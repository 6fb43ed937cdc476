#!/usr/bin/env bash
# The game from the level selection to results and back: Arcade stage 1 with its tutorial,
# the pause menu (restart, back to the level selection), Puzzle stage 1 won with the next
# stage unlocked in the level selection and in the save, Puzzle stage 2 lost and retried,
# won and continued with "Next level", "Quit to main menu" and "Quit to windows".
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/flow_lib.sh"

progress() { od -An -tu1 -j4 -N6 "$E2E_WORK/savegame.kvs" | tr -s ' ' | sed 's/^ //'; }

start_display 1920x1080
start_menu_game
tap Down Return # New Game
wait_log "ScreenManager::ActivateScreen() Activating screen with ID menu_levelselect"
wait_file savegame.kvs

# ---- Arcade stage 1: the tutorial comes first and is remembered in the save.
tap Return
wait_log "GameArcade::OnActivate() Arcade level 1 started"
wait_log "GameTutorial::OnActivate() Showing the Arcade tutorial"
sleep 1
screenshot 01-arcade-tutorial
[ "$(progress)" = "0 0 0 0 1 0" ] || fail "save progress after the tutorial: $(progress)"
tap_until "GameTutorial::HandleInput() Tutorial dismissed" Return
wait_log "ScreenManager::DeactivateScreen() Deactivating screen with ID game_tutorial"
tap_play Down # a pair into the well
sleep 1
screenshot 02-arcade-after-a-drop

# ---- Pause: Restart level.
tap Escape
wait_log "GamePauseMenu::OnActivate() Paused"
sleep 0.8
screenshot 03-pause-menu
tap Down Down Return
wait_log "GamePauseMenu::HandleInput() Restart level"
wait_log "ScreenManager::DeactivateScreen() Deactivating screen with ID game_pausemenu"
sleep 0.5
screenshot 04-arcade-restarted
log "ok: tutorial, pause and restart"

# ---- Pause: Back to level selection.
tap Escape
wait_log_count "GamePauseMenu::OnActivate() Paused" 2
sleep 0.5
tap Down Down Down Return
wait_log "GamePauseMenu::HandleInput() Back to the level selection"
wait_log_count "ScreenManager::ActivateScreen() Activating screen with ID menu_levelselect" 2
sleep 1.2
screenshot 05-level-selection-after-pause

# ---- Puzzle stage 1: its tutorial, then the winning drop (one to the right of the start).
tap Right Return
wait_log "GameArcade::OnActivate() Puzzle level 1 started"
wait_log "GameTutorial::OnActivate() Showing the Puzzle tutorial"
tap_until "GameTutorial::HandleInput() Tutorial dismissed" Return
wait_log_count "ScreenManager::DeactivateScreen() Deactivating screen with ID game_tutorial" 2
sleep 0.5
tap_play Right Down
wait_log "GameOver::OnActivate() Stage won"
wait_log "GameArcade::HandleMessage() Level won"
sleep 2.5 # the banner's three bounces
screenshot 06-puzzle-1-won
[ "$(progress)" = "0 0 1 0 1 1" ] || fail "Puzzle stage 2 not unlocked in the save: $(progress)"
tap Escape
wait_log "GameOver::HandleInput() Back to the level selection"
wait_log_count "ScreenManager::ActivateScreen() Activating screen with ID menu_levelselect" 3
sleep 1.2
screenshot 07-level-selection-puzzle-2-unlocked
log "ok: Puzzle stage 1 won, stage 2 unlocked in the save"

# ---- Puzzle stage 2, selected for us: no tutorial again. A wrong drop loses it.
tap Return
wait_log "GameArcade::OnActivate() Puzzle level 2 started"
sleep 1.2
tap_play Left Left Down
wait_log "GameOver::OnActivate() Stage lost"
sleep 2.5
screenshot 08-puzzle-2-lost
[ "$(log_count 'GameTutorial::OnActivate()')" = 2 ] || fail "a tutorial was shown twice"
tap Return # retry
wait_log "GameOver::HandleInput() Same stage again"
sleep 0.8
screenshot 09-puzzle-2-retry
tap_play Down # the right drop this time
wait_log_count "GameOver::OnActivate() Stage won" 2
sleep 1
tap Return # next level
wait_log "GameOver::HandleInput() Next stage"
sleep 0.8
screenshot 10-puzzle-3-next-level
[ "$(progress)" = "0 0 2 0 1 1" ] || fail "Puzzle stage 3 not unlocked: $(progress)"
log "ok: lost, retried, won, next level"

# ---- Pause: Quit to main menu fades to black, then the main menu.
tap Escape
wait_log_count "GamePauseMenu::OnActivate() Paused" 3
sleep 0.5
tap Up Up Return
wait_log "GamePauseMenu::HandleInput() Quit to main menu"
sleep 0.45
screenshot 11-fading-to-the-main-menu
wait_log_count "ScreenManager::ActivateScreen() Activating screen with ID menu_main" 2
wait_menu_ready
screenshot 12-main-menu-again
log "ok: quit to the main menu"

# ---- Continue, a stage, and Quit to windows from the pause menu.
tap Down Return
wait_log_count "ScreenManager::ActivateScreen() Activating screen with ID menu_levelselect" 4
sleep 1
tap Return
wait_log_count "GameArcade::OnActivate() Puzzle level" 3
sleep 1.2
tap Escape
wait_log_count "GamePauseMenu::OnActivate() Paused" 4
sleep 0.5
tap Up Return
wait_game_exit 20
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC after Quit to windows"
wait_log "GamePauseMenu::HandleInput() Quit to windows"
log "passed"
