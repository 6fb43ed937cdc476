#!/usr/bin/env bash
# Start-up on three desktop shapes without a config.cfg: the log names the shape, config.cfg
# gets the eight keys in key order and the window has the chosen size; Escape ends with 0.
source "$(dirname "$0")/lib.sh"

check_desktop()
{
    local desktop="$1" line="$2" w="$3" h="$4"
    fresh_workdir
    start_display "$desktop"
    start_game
    wait_log "Core::Loop() Entering main loop"
    wait_window
    grep -qxF "$line" "$E2E_WORK/log.txt" || fail "$desktop: log lacks '$line'"
    # Xvfb draws with Mesa's llvmpipe: the game sees a software rasteriser and asks for no
    # multisampling, and says so.
    grep -qE '^Core::Init\(\) Renderer ".*llvmpipe.*": software rasteriser, antialiasing level 0$' "$E2E_WORK/log.txt" ||
        fail "$desktop: no software-renderer line: $(grep -F 'Renderer' "$E2E_WORK/log.txt")"
    # Xvfb reports no refresh rate through RandR (or 60 Hz): frames are paced to 60 Hz.
    grep -qE '^Core::UseDisplayRefreshRate\(\) Pacing frames to 60 Hz' "$E2E_WORK/log.txt" ||
        fail "$desktop: frames not paced to 60 Hz: $(grep -F 'Pacing' "$E2E_WORK/log.txt")"
    local expected
    expected="fullscreen=0
musicenabled=1
musicvolume=50
reducemotion=0
screenheight=$h
screenwidth=$w
soundenabled=1
soundvolume=100
vibration=1"
    [ "$(cat "$E2E_WORK/config.cfg")" = "$expected" ] || fail "$desktop: config.cfg is $(cat "$E2E_WORK/config.cfg")"
    local size
    size="$(window_size)"
    [ "$size" = "${w}x${h}" ] || fail "$desktop: window is $size, expected ${w}x${h}"
    screenshot "desktop-$desktop"
    quit_with_escape
    [ "$GAME_RC" = 0 ] || fail "$desktop: exit code $GAME_RC after Escape"
    [ "$(last_log_line)" = "Core::Run() Returning with exit code 0" ] || fail "$desktop: last log line is '$(last_log_line)'"
    log "ok: $desktop -> ${w}x${h}"
}

check_desktop 1920x1080 "Detected a 16:9 resolution..." 1280 720
check_desktop 1680x1050 "Detected a 16:10 resolution..." 1280 800
check_desktop 2560x1080 "Detected an unknown/unsupported resolution. Defaulting to 4:3..." 1024 768

# A stored 5:4 size is replaced by the desktop's; a stored 4:3 size on a 16:9 desktop is kept,
# and a file lacking only "vibration" keeps every other value as written.
fresh_workdir
printf 'screenwidth=1280\nscreenheight=1024\nsoundvolume=30\n' >"$E2E_WORK/config.cfg"
start_display 1920x1080
start_game
wait_window
grep -qx 'screenwidth=1280' "$E2E_WORK/config.cfg" && grep -qx 'screenheight=720' "$E2E_WORK/config.cfg" ||
    fail "5:4 size not replaced: $(cat "$E2E_WORK/config.cfg")"
grep -qx 'soundvolume=30' "$E2E_WORK/config.cfg" || fail "stored volume lost"
quit_with_escape

fresh_workdir
printf 'fullscreen=0\nmusicenabled=0\nmusicvolume=7\nscreenheight=768\nscreenwidth=1024\nsoundenabled=1\nsoundvolume=100\n' >"$E2E_WORK/config.cfg"
start_game
wait_window
[ "$(window_size)" = "1024x768" ] || fail "kept 4:3 size not used: $(window_size)"
grep -qx 'vibration=1' "$E2E_WORK/config.cfg" && grep -qx 'musicvolume=7' "$E2E_WORK/config.cfg" ||
    fail "missing key not added or stored value changed: $(cat "$E2E_WORK/config.cfg")"
quit_with_escape
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
log "passed"
