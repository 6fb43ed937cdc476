#!/usr/bin/env bash
# On a desktop without X core fonts (a new Linux system) the system message box cannot be
# shown; the game's own box must carry the same caption and text instead, so a fatal error is
# never silent. The X server here is started with only its built-in fonts, which makes SDL's box
# really fail, as it does on such a system. Each way of dismissing the box is used once.
source "$(dirname "$0")/lib.sh"

XVFB_EXTRA="-fp built-ins" start_display 1280x1024
[ -n "$(xlsfonts -fn '-*-*-medium-r-normal--*-120-*' 2>/dev/null)" ] && fail "the test display has the core font the system box needs"

L="$E2E_WORK/log.txt"

# own_box TITLE NAME: waits for the game's own box titled TITLE, checks the log names it, and
# keeps a screenshot; the window id lands in BOX.
own_box()
{
    BOX="$(find_window "$1" 30)" || fail "no \"$1\" box appeared"
    wait_log "Platform::ShowErrorBox() The system message box failed (" 10
    grep -qF "), showing the game's own box" "$L" || fail "the log does not name the box used"
    sleep 0.3
    screenshot "$2"
    xdotool windowactivate --sync "$BOX" >/dev/null 2>&1 || xdotool windowfocus --sync "$BOX" >/dev/null 2>&1 || true
}

box_closes()
{
    local i
    for i in $(seq 1 50); do
        xwininfo -id "$BOX" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the box did not close ($1)"
}

expect_exit()
{
    wait_game_exit 30
    [ "$GAME_RC" = "$((($1 + 256) % 256))" ] || fail "exit status $GAME_RC, expected $1"
    grep -qxF "Core::Run() Returning with exit code $1" "$L" || fail "log lacks the exit code $1"
}

# 1. A damaged texture pack: "File not found", dismissed with Return, the game's font.
fresh_workdir
copy_data
head -c 5000 /dev/urandom >"$E2E_WORK/data/textures.kpk"
start_game
own_box "File not found" file-not-found-own-box
key Return
box_closes Return
expect_exit -2
grep -qxF "Platform::ShowErrorBox() Shown in the game's own box, font: data/square.ttf" "$L" || fail "no line for the box shown"
grep -qF "File not found: Error! File not found: " "$E2E_WORK/stderr.txt" || fail "the text is not on stderr"
log "ok: File not found in the own box, Return"

# 2. The graphics check fails: "Fatal Error", dismissed by clicking its OK button.
NO_SHADERS="-GL_ARB_fragment_shader -GL_ARB_vertex_shader -GL_ARB_shading_language_100 -GL_ARB_shader_objects"
fresh_workdir
MESA_EXTENSION_OVERRIDE="$NO_SHADERS" start_game
own_box "Fatal Error" fatal-error-own-box
eval "$(xdotool getwindowgeometry --shell "$BOX")"
# The button sits in the bottom right corner, 20 px in from both edges, 96 x 30.
xdotool mousemove --window "$BOX" $((WIDTH - 20 - 48)) $((HEIGHT - 20 - 15))
sleep 0.2
screenshot fatal-error-own-box-hover
xdotool click 1
box_closes click
expect_exit -3
grep -qF "Core::Init() Fatal error! Your graphics card doesn't support GLSL shaders." "$L" || fail "no fatal error text"
grep -qF "Core::Init() Creating window" "$L" && fail "a window was created"
log "ok: Fatal Error in the own box, mouse"

# 3. The same without the game's font (the data is what is broken): a system font, Escape.
fresh_workdir
copy_data
rm -f "$E2E_WORK/data/square.ttf"
MESA_EXTENSION_OVERRIDE="$NO_SHADERS" start_game
own_box "Fatal Error" fatal-error-system-font
key Escape
box_closes Escape
expect_exit -3
grep -qxF "Platform::ShowErrorBox() Shown in the game's own box, font: /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" "$L" ||
    fail "the system font was not used: $(grep ShowErrorBox "$L")"
log "ok: system font, Escape"

# 4. Closed from the window manager (Alt+F4 in jwm closes the window politely).
fresh_workdir
MESA_EXTENSION_OVERRIDE="$NO_SHADERS" start_game
own_box "Fatal Error" fatal-error-close
key alt+F4
box_closes "closing the window"
expect_exit -3
log "passed"
