# Helpers of the menu and flow tests, on top of lib.sh (source lib.sh first).

# tap KEY...: press and release each key with a hold. A press and release that land in the
# same frame never reach the screens, and on a busy machine under the software renderer a
# frame can take a good part of a second.
tap()
{
    local k
    for k in "$@"; do
        xdotool keydown "$k"
        sleep "${TAP_HOLD:-0.2}"
        xdotool keyup "$k"
        sleep 0.1
    done
}

# tap_play KEY...: keys for the well itself, down and up in one go: a held Left or Right repeats
# after 170 ms, and a shell sleep between down and up can last that long on a loaded machine.
# The game counts a press let go within one frame once.
tap_play()
{
    local k
    for k in "$@"; do
        xdotool key --delay 0 "$k"
        sleep 0.15
    done
}

# tap_until TEXT KEY [SECONDS]: taps KEY until log.txt shows one more line with TEXT than
# before (for screens that ignore keys while they fade in).
tap_until()
{
    local text="$1" k="$2" limit="${3:-20}" before i
    before="$(log_count "$text")"
    for i in $(seq 1 "$limit"); do
        tap "$k"
        sleep 0.3
        [ "$(log_count "$text")" -gt "$before" ] && return 0
    done
    wait_log_count "$text" $((before + 1)) 5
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
