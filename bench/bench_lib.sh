# Shared set-up of the benchmark scripts: a scratch folder and a private 1280 x 800 Xvfb with
# jwm, both cleaned up on exit. Source it, then call bench_workdir NAME and bench_display.
# Processes started later can be added to PIDS to be stopped on exit as well. The game-driving
# scripts also share the player's game folder (bench_player_game) and key presses (tap).

PIDS=()

# BENCH_CORES=N: the whole run (display, game, peer) on the first N processors only, with the
# software renderer's threads to match (it starts one per processor it sees). The figures in
# the performance notes come from two-core machines; run with BENCH_CORES=2 on a bigger one to
# compare. Call first thing, with the script's own arguments.
bench_pin_cores()
{
    if [ -n "${BENCH_CORES:-}" ] && [ -z "${BENCH_PINNED:-}" ]; then
        export BENCH_PINNED=1 LP_NUM_THREADS="$BENCH_CORES"
        exec taskset -c "0-$((BENCH_CORES - 1))" bash "$0" "$@"
    fi
}

bench_cleanup()
{
    local p
    for p in "${PIDS[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
    rm -rf "$WORK"
}

# bench_workdir NAME: a fresh scratch folder in WORK, removed on exit.
bench_workdir()
{
    WORK="$(mktemp -d "/tmp/tilvan-$1-XXXXXX")"
    trap bench_cleanup EXIT
}

# bench_display: a display number nobody uses, Xvfb on it, jwm on top; exports DISPLAY.
bench_display()
{
    local n i
    for n in $(seq 120 250); do
        [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] && break
    done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    PIDS+=($!)
    export DISPLAY=":$n"
    for i in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    jwm >/dev/null 2>&1 &
    PIDS+=($!)
    sleep 0.3
}

# bench_player_game BUILD: the game's folder as a player has it, in $WORK/game: the built data
# and settings for a 1280 x 800 window, sound on, music off.
bench_player_game()
{
    mkdir -p "$WORK/game"
    ln -s "$1/game/data" "$WORK/game/data"
    printf 'fullscreen=0\nmusicenabled=0\nmusicvolume=50\nscreenheight=800\nscreenwidth=1280\nsoundenabled=1\nsoundvolume=100\nvibration=0\n' >"$WORK/game/config.cfg"
}

# tap KEY...: presses and releases each key in turn, as slowly as a player would.
tap() { local k; for k in "$@"; do xdotool keydown "$k"; sleep 0.12; xdotool keyup "$k"; sleep 0.05; done; }
