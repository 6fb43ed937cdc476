# Shared helpers of the end-to-end tests: a private Xvfb display with jwm, the real game in a
# fresh working directory, and waits on what can be observed (log lines, files, windows).
# Source it from a test script; every test gets its own display and folder and cleans up its
# processes by PID on exit.
set -euo pipefail

: "${TILVAN_BIN:?TILVAN_BIN must point at the built game}"
: "${TILVAN_DATA_DIR:?TILVAN_DATA_DIR must point at the built data folder}"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

E2E_NAME="$(basename "${BASH_SOURCE[1]:-$0}" .sh)"
E2E_ARTIFACTS="${TILVAN_BUILD_DIR:-/tmp}/e2e-artifacts/$E2E_NAME"
rm -rf "$E2E_ARTIFACTS"
mkdir -p "$E2E_ARTIFACTS"
E2E_WORK="$(mktemp -d /tmp/tilvan-e2e-XXXXXX)"
E2E_PIDS=()
GAME_PID=""
GAME_RC=""

log() { printf '[%s] %s\n' "$E2E_NAME" "$*"; }
fail()
{
    log "FAIL: $*"
    [ -f "$E2E_WORK/log.txt" ] && { log "--- log.txt ---"; tail -n 40 "$E2E_WORK/log.txt"; }
    exit 1
}

e2e_cleanup()
{
    local pid
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
    for pid in "${E2E_PIDS[@]:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    sleep 0.2
    for pid in "$GAME_PID" "${E2E_PIDS[@]:-}"; do
        [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    done
    [ -f "$E2E_WORK/log.txt" ] && cp "$E2E_WORK/log.txt" "$E2E_ARTIFACTS/log.txt" 2>/dev/null || true
    rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

# A fresh working directory holding a link to the built data; removes anything the game wrote.
fresh_workdir()
{
    find "$E2E_WORK" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
    ln -s "$TILVAN_DATA_DIR" "$E2E_WORK/data"
}
fresh_workdir

# copy_data: a private copy of the built data instead of the link, to damage at will.
copy_data()
{
    rm -f "$E2E_WORK/data"
    mkdir -p "$E2E_WORK/data"
    cp -r "$TILVAN_DATA_DIR"/. "$E2E_WORK/data/"
}

# start_display WIDTHxHEIGHT: a private X server with the jwm window manager. Extra Xvfb
# arguments may come in XVFB_EXTRA (e.g. "-fp built-ins" for a server without X core fonts).
start_display()
{
    local size="$1" n="" i
    stop_display
    # The server picks a free display itself and writes its number once it takes connections:
    # tests running side by side could otherwise both see the same number free, and the one
    # whose server then failed to start would talk to the other's.
    local numberFile="$E2E_WORK/.display"
    # shellcheck disable=SC2086
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp ${XVFB_EXTRA:-} 3>"$numberFile" >/dev/null 2>&1 &
    XVFB_PID=$!
    E2E_PIDS+=("$XVFB_PID")
    for i in $(seq 1 100); do
        n="$(head -n 1 "$numberFile" 2>/dev/null)"
        [ -n "$n" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$numberFile"
    [ -n "$n" ] || fail "Xvfb did not start"
    export DISPLAY=":$n"
    xdpyinfo >/dev/null 2>&1 || fail "Xvfb on :$n takes no connections"
    jwm >/dev/null 2>&1 &
    JWM_PID=$!
    E2E_PIDS+=("$JWM_PID")
    sleep 0.3
}

stop_display()
{
    local pid
    for pid in "${JWM_PID:-}" "${XVFB_PID:-}"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        forget_pid "$pid"
    done
    JWM_PID=""
    XVFB_PID=""
}

# Drops a reaped process from the clean-up list: by the time the test ends its number may
# belong to somebody else's process, which the clean-up would otherwise kill.
forget_pid()
{
    local keep=() p
    for p in "${E2E_PIDS[@]:-}"; do
        [ -n "$p" ] && [ "$p" != "$1" ] && keep+=("$p")
    done
    E2E_PIDS=("${keep[@]:-}")
}

# start_game [ARGS...]: the real binary in the working directory, in the background.
start_game()
{
    GAME_RC=""
    (cd "$E2E_WORK" && exec "$TILVAN_BIN" "$@" >"$E2E_WORK/stdout.txt" 2>"$E2E_WORK/stderr.txt") &
    GAME_PID=$!
}

# wait_game_exit SECONDS: waits for the game to end; its exit status lands in GAME_RC.
wait_game_exit()
{
    local limit="${1:-30}" i
    for i in $(seq 1 $((limit * 10))); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            set +e
            wait "$GAME_PID"
            GAME_RC=$?
            set -e
            GAME_PID=""
            return 0
        fi
        sleep 0.1
    done
    fail "game did not exit within ${limit}s"
}

# wait_log TEXT [SECONDS]: waits until log.txt holds a line containing TEXT.
wait_log()
{
    local text="$1" limit="${2:-30}" i
    for i in $(seq 1 $((limit * 10))); do
        grep -qF -- "$text" "$E2E_WORK/log.txt" 2>/dev/null && return 0
        if [ -n "$GAME_PID" ] && ! kill -0 "$GAME_PID" 2>/dev/null; then
            grep -qF -- "$text" "$E2E_WORK/log.txt" 2>/dev/null && return 0
            fail "game ended before the log showed: $text"
        fi
        sleep 0.1
    done
    fail "log never showed within ${limit}s: $text"
}

# wait_file PATH [SECONDS]: waits until a file (relative to the working directory) exists.
wait_file()
{
    local path="$1" limit="${2:-30}" i
    for i in $(seq 1 $((limit * 10))); do
        [ -e "$E2E_WORK/$path" ] && return 0
        sleep 0.1
    done
    fail "file never appeared within ${limit}s: $path"
}

# wait_window [SECONDS]: waits for the game window titled exactly "Tilvan"; sets WID.
wait_window()
{
    local limit="${1:-30}"
    WID="$(timeout "$limit" xdotool search --sync --name '^Tilvan$' 2>/dev/null | head -n 1)" ||
        fail "no window titled Tilvan within ${limit}s"
    [ -n "$WID" ] || fail "no window titled Tilvan"
    xdotool windowactivate --sync "$WID" >/dev/null 2>&1 || xdotool windowfocus --sync "$WID" >/dev/null 2>&1 || true
}

# find_window TITLE [SECONDS]: prints the id of a window whose title is exactly TITLE. Also
# finds windows that set only a UTF-8 title (SDL's message boxes), which `xdotool search --name`
# misses.
find_window()
{
    local title="$1" limit="${2:-20}" i w
    for i in $(seq 1 $((limit * 5))); do
        for w in $(xdotool search --class '.*' 2>/dev/null); do
            if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$title" ]; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}

# window_size: prints WIDTHxHEIGHT of the game window's drawable area.
window_size()
{
    xwininfo -id "$WID" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w "x" h}'
}

# key NAME...: key presses to the focused game window (xdotool key names, e.g. Escape, F12, Return).
key()
{
    local k
    for k in "$@"; do
        xdotool key --clearmodifiers "$k"
        sleep 0.08
    done
}

# quit_with_escape [SECONDS]: Escape until the game ends. During start-up the core itself quits
# on Escape; once the main menu is up, Escape there fades out and quits (it is ignored while a
# fade runs, hence the repeats). The exit status lands in GAME_RC.
quit_with_escape()
{
    local limit="${1:-30}" i
    for i in $(seq 1 $((limit * 2))); do
        kill -0 "$GAME_PID" 2>/dev/null || break
        xdotool key --clearmodifiers Escape 2>/dev/null || true
        sleep 0.5
    done
    wait_game_exit 10
}

# screenshot NAME: the whole display as $E2E_ARTIFACTS/NAME.png, for people to look at.
screenshot()
{
    import -window root "$E2E_ARTIFACTS/$1.png" 2>/dev/null || log "screenshot $1 failed"
}

# last_log_line: the final line of log.txt.
last_log_line() { tail -n 1 "$E2E_WORK/log.txt"; }
