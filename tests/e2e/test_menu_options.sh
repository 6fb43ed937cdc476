#!/usr/bin/env bash
# The options page: a new video mode re-creates the window and lays both menu pages out
# again; a volume change alone is written without touching the window; Escape brings back
# the last applied values.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/flow_lib.sh"

start_display 1920x1080
printf 'fullscreen=0\nmusicenabled=1\nmusicvolume=50\nscreenheight=768\nscreenwidth=1024\nsoundenabled=1\nsoundvolume=100\nvibration=1\n' \
    >"$E2E_WORK/config.cfg"
start_menu_game
[ "$(window_size)" = "1024x768" ] || fail "window is $(window_size), expected 1024x768"
screenshot 1-main-menu-1024x768

# Main page without a save: New Game, Options, Credits, Quit. Down twice = Options.
tap Down Down Return
sleep 0.3
screenshot 2-options-page
# Only the sound volume: down to "Sound Volume", two steps left, back up to Apply.
tap Down Down Down Down Left Left Up Up Up Up Return
wait_log "MenuMain::ApplyOptions() Options applied"
[ "$(config_value soundvolume)" = 80 ] || fail "soundvolume is $(config_value soundvolume), expected 80"
grep -qF "Changing video mode" "$E2E_WORK/log.txt" && fail "a volume change re-created the window"
[ "$(log_count 'MenuMain::UpdateLayout()')" = 0 ] || fail "pages laid out again without a video mode change"
[ "$(window_size)" = "1024x768" ] || fail "window changed to $(window_size)"
OLD_WID="$WID"
[ "$(xdotool search --name '^Tilvan$' | head -n 1)" = "$OLD_WID" ] || fail "the window was replaced"
log "ok: volume only -> soundvolume=80, same window"

# Escape restores: toggle Vibration and Music off and move the music volume, then cancel.
# The menu is back on the main page with "New Game" selected.
tap Down Return
sleep 0.3
tap Down Down Down Down Down Return Down Right Right Down Return
sleep 0.3
screenshot 3-options-changed-before-escape
tap Escape
wait_log "MenuMain::CancelOptions() Options restored"
tap Down Return
sleep 0.3
screenshot 4-options-after-escape
tap Return # "< Apply Changes" straight away
wait_log_count "MenuMain::ApplyOptions() Options applied" 2
[ "$(config_value vibration)" = 1 ] || fail "vibration not restored: $(config_value vibration)"
[ "$(config_value musicenabled)" = 1 ] || fail "musicenabled not restored: $(config_value musicenabled)"
[ "$(config_value musicvolume)" = 50 ] || fail "musicvolume not restored: $(config_value musicvolume)"
[ "$(config_value soundvolume)" = 80 ] || fail "the applied soundvolume was lost: $(config_value soundvolume)"
log "ok: Escape restored vibration, music and its volume"

# Video mode: 1024 x 768 -> 1280 x 720.
tap Down Return
sleep 0.3
tap Down Right Up Return
wait_log "MenuMain::ApplyOptions() Changing video mode to 1280x720 windowed"
wait_log "MenuMain::UpdateLayout() Main page at 748,320, options page at 268,78"
grep -qF "MenuMain::UpdateLayout() Main page at 748,320, options page at 268,78" "$E2E_WORK/log.txt" ||
    fail "pages not laid out for 1280x720"
wait_log "MenuMain::ApplyOptions() Options applied"
[ "$(config_value screenwidth)x$(config_value screenheight)" = 1280x720 ] ||
    fail "config holds $(config_value screenwidth)x$(config_value screenheight)"
wait_window
[ "$(window_size)" = "1280x720" ] || fail "window is $(window_size) after the change"
sleep 0.5
screenshot 5-main-menu-1280x720
tap Down Return
sleep 0.5
screenshot 6-options-1280x720
# The re-created window moved the pointer relative to it; the keys still steer the menu.
grep -qF "Activating screen with ID menu_levelselect" "$E2E_WORK/log.txt" &&
    fail "Down, Return after the change did not reach the options page"
log "ok: 1280x720 applied, window re-created, pages laid out again"

# Escape twice: back to the main page, then out of the game.
tap Escape
sleep 0.3
tap Escape
wait_game_exit 20
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
log "passed"
