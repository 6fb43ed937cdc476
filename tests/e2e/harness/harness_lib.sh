# Shared by the gameplay screen's end-to-end tests (tests/e2e/test_game_*.sh): runs the test
# harness instead of the game and presses keys the way a person does. Source after lib.sh.

HARNESS="${TILVAN_HARNESS:-${TILVAN_BUILD_DIR:?}/tests/e2e/harness/tilvan_harness}"
[ -x "$HARNESS" ] || fail "harness not built: $HARNESS"
TILVAN_BIN="$HARNESS"

# press KEY...: each key tapped the way a player taps it: down and up in one go from xdotool,
# with no shell sleep between them that a loaded machine could stretch past the 170 ms after
# which a held Left or Right repeats. A press let go again before the game read it still counts
# once (the input manager keeps it as a tap). PRESS_HOLD=SECONDS holds each key that long instead.
press()
{
    local k
    for k in "$@"; do
        if [ -n "${PRESS_HOLD:-}" ]; then
            xdotool keydown "$k"
            sleep "$PRESS_HOLD"
            xdotool keyup "$k"
        else
            xdotool key --delay 0 "$k"
        fi
        sleep 0.15
    done
}

# game_config WIDTH HEIGHT: a config.cfg for that window size, music off.
game_config()
{
    printf 'fullscreen=0\nmusicenabled=0\nmusicvolume=50\nscreenheight=%s\nscreenwidth=%s\nsoundenabled=1\nsoundvolume=100\nvibration=1\n' \
        "$2" "$1" >"$E2E_WORK/config.cfg"
}

# f12_shot NAME: the game's own screenshot (F12) of exactly what it drew, as NAME.png.
F12_COUNT=0
f12_shot()
{
    F12_COUNT=$((F12_COUNT + 1))
    press F12
    wait_file "screenshots/screenshot$F12_COUNT.png" 15
    sleep 0.3 # the file is written in one go, but give the writer a moment
    cp "$E2E_WORK/screenshots/screenshot$F12_COUNT.png" "$E2E_ARTIFACTS/$1.png"
}
