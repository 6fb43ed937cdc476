#!/usr/bin/env bash
# Measures the game as a player runs it, from the outside, the same way for any program:
# frames per second (buffer swaps counted by a small LD_PRELOAD wrapper of glXSwapBuffers),
# CPU seconds per second and CPU per drawn frame (from /proc/PID/stat, every thread), peak
# memory (VmHWM). Our game: launch -> main menu interactive (its "Menu ready" log line), then
# New Game, stage 1, tutorial dismissed and PLAY_SECONDS of play with a move and a drop
# every 0.5 s, all with the game's own frame pacing, under Xvfb 1280x800 with jwm; then back
# to the level selection, and the peak memory once more.
#
#   bench/peer.sh [BUILD_DIR]           PLAY_SECONDS (default 15)
#   PEER_CMD="some-program --args" bench/peer.sh
#
# With PEER_CMD set, that program is started on the same display after our game and
# measured the same way for PLAY_SECONDS after a 5 s warm-up (nobody plays it: send it keys
# with PEER_KEYS="space Left ..." if it needs them to start).
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"
bench_pin_cores "$@"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
PLAY_SECONDS="${PLAY_SECONDS:-15}"
GAME="$BUILD/game/tilvan"
[ -x "$GAME" ] || { echo "peer: build first ($GAME missing)" >&2; exit 1; }

bench_workdir peer

cat >"$WORK/swapcount.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
typedef void (*swap_fn)(void*, unsigned long);
static unsigned long long swaps;
static int out = -1;
void glXSwapBuffers(void* display, unsigned long drawable)
{
    static swap_fn real;
    if (!real)
        real = (swap_fn)dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    ++swaps;
    if (out < 0 && getenv("SWAPCOUNT_FILE"))
        out = open(getenv("SWAPCOUNT_FILE"), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0)
        pwrite(out, &swaps, sizeof swaps, 0);
}
C
gcc -O2 -shared -fPIC -o "$WORK/swapcount.so" "$WORK/swapcount.c" -ldl

bench_display
export ALSOFT_DRIVERS=null
TICKS="$(getconf CLK_TCK)"

now() { date +%s.%N; }
swaps() { od -An -tu8 -N8 "$1" 2>/dev/null | tr -d ' ' || echo 0; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hwm_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
wait_log() # TEXT SECONDS
{
    local i
    for i in $(seq 1 $(($2 * 100))); do
        grep -qF -- "$1" "$WORK/game/log.txt" 2>/dev/null && return 0
        sleep 0.01
    done
    echo "peer: log never showed '$1'" >&2
    return 1
}

# measure NAME PID COUNTFILE SECONDS [play]: prints fps, CPU-s/s, CPU per frame, peak memory.
measure()
{
    local name="$1" pid="$2" count="$3" seconds="$4" play="${5:-}"
    local s0 c0 t0 s1 c1 t1 end
    s0="$(swaps "$count")"; c0="$(cpu_ticks "$pid")"; t0="$(now)"
    end=$(($(date +%s) + seconds))
    while [ "$(date +%s)" -lt "$end" ]; do
        if [ -n "$play" ]; then
            tap "$( ((RANDOM % 2)) && echo Left || echo Right)" Down
            sleep 0.2
        else
            sleep 0.5
        fi
    done
    s1="$(swaps "$count")"; c1="$(cpu_ticks "$pid")"; t1="$(now)"
    awk -v n="$name" -v s="$((s1 - s0))" -v c="$((c1 - c0))" -v hz="$TICKS" -v t0="$t0" -v t1="$t1" -v m="$(hwm_kib "$pid")" \
        'BEGIN { w = t1 - t0; cpu = c / hz;
                 printf "%-10s %6.1f fps   %5.2f CPU-s/s   %6.2f ms CPU per frame   peak %6.1f MB\n",
                        n, s / w, cpu / w, (s > 0 ? 1000 * cpu / s : 0), m / 1024 }'
}

# ---- our game, as a player starts it
bench_player_game "$BUILD"
xdotool mousemove 0 0
t_launch="$(now)"
(cd "$WORK/game" && SWAPCOUNT_FILE="$WORK/game.swaps" LD_PRELOAD="$WORK/swapcount.so" exec "$GAME" >/dev/null 2>&1) &
GAME_PID=$!
PIDS+=($GAME_PID)
wait_log "MenuMain::LoadContent() Content loaded" 30
t_menu="$(now)"
wait_log "MenuMain::HandleInput() Menu ready" 30
t_ready="$(now)"
awk -v a="$t_launch" -v b="$t_menu" -v c="$t_ready" \
    'BEGIN { printf "tilvan     launch -> main menu shown %.2f s, -> main menu interactive %.2f s\n", b - a, c - a }'
WID="$(xdotool search --sync --name '^Tilvan$' | head -n 1)"
xdotool windowfocus --sync "$WID" 2>/dev/null || true
tap Down Return # New Game
wait_log "Activating screen with ID menu_levelselect" 30
sleep 1.2
tap Return # stage 1
wait_log "GameArcade::OnActivate() Arcade level 1 started" 30
wait_log "GameTutorial::OnActivate()" 30
for i in $(seq 1 30); do
    grep -qF "GameTutorial::HandleInput() Tutorial dismissed" "$WORK/game/log.txt" && break
    tap Return
    sleep 0.3
done
sleep 1
measure tilvan "$GAME_PID" "$WORK/game.swaps" "$PLAY_SECONDS" play
# Back to the level selection (through the pause menu, or the result screen when the stage was
# won meanwhile): the stage's pictures go and the menu's are decoded again, the other moment
# both could be held at once.
levels_shown() { grep -c "Activating screen with ID menu_levelselect" "$WORK/game/log.txt" || true; }
before="$(levels_shown)"
# Escape again if nothing took it (a result screen ignores keys for its first half second).
leaving() { grep -qF -e "GamePauseMenu::OnActivate() Paused" -e "GameOver::HandleInput() Back to the level selection" "$WORK/game/log.txt"; }
for attempt in 1 2 3 4 5; do
    tap Escape
    for i in $(seq 1 100); do leaving && break; sleep 0.01; done
    leaving && break
done
if grep -qF "GamePauseMenu::OnActivate() Paused" "$WORK/game/log.txt"; then
    sleep 0.8
    tap Down Down Down Return
fi
for i in $(seq 1 1000); do [ "$(levels_shown)" -gt "$before" ] && break; sleep 0.01; done
if [ "$(levels_shown)" -gt "$before" ]; then
    sleep 3
    awk -v m="$(hwm_kib "$GAME_PID")" 'BEGIN { printf "tilvan     back at the level selection: peak %6.1f MB\n", m / 1024 }'
else
    echo "peer: the game did not go back to the level selection" >&2
fi
kill "$GAME_PID" 2>/dev/null || true

# ---- another program, measured the same way
if [ -n "${PEER_CMD:-}" ]; then
    (cd "$WORK" && SWAPCOUNT_FILE="$WORK/peer.swaps" LD_PRELOAD="$WORK/swapcount.so" exec $PEER_CMD >/dev/null 2>&1) &
    PEER_PID=$!
    PIDS+=($PEER_PID)
    sleep 5
    [ -n "${PEER_KEYS:-}" ] && tap $PEER_KEYS
    measure peer "$PEER_PID" "$WORK/peer.swaps" "$PLAY_SECONDS"
    kill "$PEER_PID" 2>/dev/null || true
fi
