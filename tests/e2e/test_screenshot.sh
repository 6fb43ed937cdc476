#!/usr/bin/env bash
# F12 saves numbered screenshots into screenshots/: one per press however long the key is held,
# the next number after the highest one present, and the files are PNGs of the window's size.
source "$(dirname "$0")/lib.sh"

start_display 1920x1080
start_game
wait_log "Core::Loop() Entering main loop"
wait_window

count() { find "$E2E_WORK/screenshots" -name '*.png' 2>/dev/null | wc -l; }

key F12
wait_file screenshots/screenshot1.png
key F12
wait_file screenshots/screenshot2.png
identify -format '%m %wx%h' "$E2E_WORK/screenshots/screenshot1.png" | grep -qx 'PNG 1280x720' ||
    fail "screenshot1.png is $(identify -format '%m %wx%h' "$E2E_WORK/screenshots/screenshot1.png")"

# Held for a second with key repeat (autorepeat sends more presses): still one file.
xdotool keydown F12
sleep 1
xdotool keyup F12
wait_file screenshots/screenshot3.png
sleep 0.5
[ "$(count)" = 3 ] || fail "holding F12 made $(count) files in all: $(ls "$E2E_WORK/screenshots")"

# Gaps and strangers: the next number follows the highest, other names do not count.
rm -f "$E2E_WORK"/screenshots/*
touch "$E2E_WORK/screenshots/screenshot1.png" "$E2E_WORK/screenshots/screenshot7.png" \
    "$E2E_WORK/screenshots/notes.txt" "$E2E_WORK/screenshots/screenshotX.png"
mkdir "$E2E_WORK/screenshots/screenshot99.png"
key F12
wait_file screenshots/screenshot8.png
[ ! -e "$E2E_WORK/screenshots/screenshot100.png" ] || fail "a folder was counted as a screenshot"

# No screenshots/ folder at all: created, and the first file is screenshot1.png.
rm -rf "$E2E_WORK/screenshots"
key F12
wait_file screenshots/screenshot1.png

quit_with_escape
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
log "passed"
