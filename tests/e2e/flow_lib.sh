# Helpers of the menu and flow tests, on top of lib.sh (source lib.sh first).

# tap KEY...: press and release each key with a short hold. A press and release that land in
# the same frame never reach the screens, so the key is held for a few frames.
tap()
{
    local k
    for k in "$@"; do
        xdotool keydown "$k"
        sleep 0.05
        xdotool keyup "$k"
        sleep 0.07
    done
}

# pointer X Y: moves the pointer to a position in the game window's drawable area.
pointer() { xdotool mousemove --window "$WID" "$1" "$2"; sleep 0.1; }

# click: a left click where the pointer is, held for a few frames.
click()
{
    xdotool mousedown 1
    sleep 0.06
    xdotool mouseup 1
    sleep 0.1
}

# log_count TEXT: how many lines of log.txt contain TEXT.
log_count() { grep -cF -- "$1" "$E2E_WORK/log.txt" 2>/dev/null || true; }

# wait_log_count TEXT N [SECONDS]: waits until log.txt holds at least N lines containing TEXT.
wait_log_count()
{
    local text="$1" n="$2" limit="${3:-30}" i
    for i in $(seq 1 $((limit * 10))); do
        [ "$(log_count "$text")" -ge "$n" ] && return 0
        if [ -n "$GAME_PID" ] && ! kill -0 "$GAME_PID" 2>/dev/null; then
            [ "$(log_count "$text")" -ge "$n" ] && return 0
            fail "game ended before the log showed '$text' $n times"
        fi
        sleep 0.1
    done
    fail "log never showed '$text' $n times within ${limit}s (saw $(log_count "$text"))"
}

# wait_menu_ready: waits for the main menu's next "ready" line (counts earlier ones).
MENU_READY_SEEN=0
wait_menu_ready()
{
    MENU_READY_SEEN=$((MENU_READY_SEEN + 1))
    wait_log_count "MenuMain::HandleInput() Menu ready" "$MENU_READY_SEEN" "${1:-30}"
}

# start_menu_game [ARGS...]: the pointer out of the way, the game started, its window found
# and the main menu ready for keys.
start_menu_game()
{
    xdotool mousemove 0 0
    MENU_READY_SEEN=0
    start_game "$@"
    wait_window
    wait_menu_ready
}

# config_value KEY: the value stored in config.cfg.
config_value() { sed -n "s/^$1=//p" "$E2E_WORK/config.cfg"; }

# save_hex: savegame.kvs as one line of hex.
save_hex() { od -An -tx1 -v "$E2E_WORK/savegame.kvs" | tr -d ' \n'; }
