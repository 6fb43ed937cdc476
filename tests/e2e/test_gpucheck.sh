#!/usr/bin/env bash
# The graphics check: with the shader extensions taken away from Mesa the game shows the fatal
# error box, writes the log block, opens no window and ends with -3; "-nogpucheck" starts anyway.
source "$(dirname "$0")/lib.sh"

NO_SHADERS="-GL_ARB_fragment_shader -GL_ARB_vertex_shader -GL_ARB_shading_language_100 -GL_ARB_shader_objects"
start_display 1280x1024

MESA_EXTENSION_OVERRIDE="$NO_SHADERS" start_game
box="$(find_window "Fatal Error" 20)" || fail "no Fatal Error box"
screenshot gpu-check-box
xdotool search --name '^Tilvan$' >/dev/null 2>&1 && fail "a game window exists despite the failed check"
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key --window "$box" Return
sleep 0.3
kill -0 "$GAME_PID" 2>/dev/null && xdotool key Return
wait_game_exit 20
[ "$GAME_RC" = 253 ] || fail "exit status $GAME_RC, expected 253 (-3)"

L="$E2E_WORK/log.txt"
grep -qF "Core::Init() Doing the GPU check... " "$L" || fail "no GPU check line"
grep -qxF "===================================================" "$L" || fail "no log block frame"
grep -qF "Core::Init() Fatal error! Your graphics card doesn't support GLSL shaders." "$L" || fail "no fatal error text"
grep -qxF "Please update your graphics card drivers and/or upgrade your graphics card." "$L" || fail "no driver advice"
grep -qF "Core::Init() Creating window" "$L" && fail "a window was created"
grep -qF "Your graphics card doesn't support GLSL shaders." "$E2E_WORK/stderr.txt" || fail "error not on stderr"
[ "$(last_log_line)" = "Core::Run() Returning with exit code -3" ] || fail "last line: $(last_log_line)"
# Which box carried the message is on record (the system's where the desktop can show it).
grep -qE "^Platform::ShowErrorBox\(\) Shown in the (system message box|game's own box)" "$L" || fail "the log does not name the box"

# The same card with the check skipped: the window opens, and the game gets as far as its first
# shader, which such a card cannot compile: that is reported like a missing file (-1).
fresh_workdir
MESA_EXTENSION_OVERRIDE="$NO_SHADERS" start_game -nogpucheck extra -nogpucheck
wait_log "Core::Init() Creating window"
grep -qF "Core::Init() Skipping GPU check..." "$E2E_WORK/log.txt" || fail "no skip line"
box="$(find_window "File not found" 20)" || fail "no File not found box for the shader"
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key --window "$box" Return
sleep 0.3
kill -0 "$GAME_PID" 2>/dev/null && xdotool key Return
wait_game_exit 20
[ "$GAME_RC" = 255 ] || fail "exit status $GAME_RC with -nogpucheck on a card without shaders"

fresh_workdir
start_game -NOGPUCHECK
wait_log "Core::Init() Creating window"
grep -qF "Core::Init() Doing the GPU check... Done, all is fine." "$E2E_WORK/log.txt" || fail "check did not run"
wait_window
quit_with_escape
log "passed"
