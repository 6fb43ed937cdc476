#!/usr/bin/env bash
# The installed game as a player starts it: `cmake --install` into a scratch prefix, then the
# launcher PREFIX/bin/tilvan with HOME and XDG_DATA_HOME in scratch folders.
#  1. First start: the player folder appears under XDG_DATA_HOME with a link to the installed
#     data; the settings, the bindings, the save (New Game) and a screenshot (F12) land there,
#     and neither the build's game folder nor the installed tree gets a file.
#  2. Second start reads them back: the save is loaded, a changed window size is used.
#  3. Without XDG_DATA_HOME the folder is ~/.local/share/tilvan; the old game folder's files
#     are copied over once, logged in launcher.log, and not again on the next start.
#  4. A read-only player folder and a full one: the game says it cannot save (stderr and a
#     box), runs to the main menu anyway, quits normally and leaves the folder as it was.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/flow_lib.sh"

TOP="$E2E_WORK"
trap 'E2E_WORK="$TOP"; e2e_cleanup' EXIT
rm -f "$TOP/data"
PREFIX="$TOP/prefix"
MARK="$TOP/mark"

cmake --install "${TILVAN_BUILD_DIR:?}" --prefix "$PREFIX" >"$TOP/install.log" || fail "cmake --install failed"
touch "$MARK"
sleep 1 # file times have a granularity; anything written from here on is newer than the mark

# launch HOME XDG [ENV...]: the installed launcher in the background, its output in $TOP;
# the lib's helpers then look at the player folder (E2E_WORK).
launch()
{
    local home="$1" xdg="$2"
    shift 2
    mkdir -p "$home"
    if [ -n "$xdg" ]; then E2E_WORK="$xdg/tilvan"; else E2E_WORK="$home/.local/share/tilvan"; fi
    GAME_RC=""
    MENU_READY_SEEN=0
    xdotool mousemove 0 0
    (exec env -u XDG_DATA_HOME HOME="$home" ${xdg:+XDG_DATA_HOME="$xdg"} "$@" "$PREFIX/bin/tilvan" \
        >"$TOP/stdout.txt" 2>"$TOP/stderr.txt") &
    GAME_PID=$!
}

quit_from_menu()
{
    tap Escape
    wait_game_exit 30
    [ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC after Escape on the main menu"
}

start_display 1920x1080

# ---- 1. first start
launch "$TOP/home" "$TOP/xdg"
wait_window
wait_menu_ready
[ "$(readlink -f "$E2E_WORK/data")" = "$(readlink -f "$PREFIX/share/tilvan/data")" ] ||
    fail "the player folder's data is $(readlink "$E2E_WORK/data"), not the installed data"
key F12
for i in $(seq 1 100); do
    ls "$E2E_WORK"/screenshots/screenshot*.png >/dev/null 2>&1 && break
    sleep 0.1
done
tap Down Return # New Game (the first item without a save) writes a fresh save
wait_file savegame.kvs
wait_log "ScreenManager::ActivateScreen() Activating screen with ID menu_levelselect"
tap Escape
wait_menu_ready
screenshot 1-first-start-main-menu
quit_from_menu
for f in config.cfg bindings.cfg savegame.kvs log.txt; do
    [ -s "$E2E_WORK/$f" ] || fail "the player folder lacks $f"
done
shot="$(ls "$E2E_WORK"/screenshots/screenshot*.png 2>/dev/null | head -n 1)"
[ -n "$shot" ] || fail "F12 left no screenshot in the player folder"
cp "$shot" "$E2E_ARTIFACTS/game-screenshot.png"
[ -z "$(ls -A "$TOP/home")" ] || fail "HOME got files although XDG_DATA_HOME was set: $(ls -A "$TOP/home")"
written="$(find "$TILVAN_BUILD_DIR/game" "$PREFIX" -newer "$MARK" 2>/dev/null)"
[ -z "$written" ] || fail "the game wrote outside the player folder: $written"
log "ok: first start wrote settings, bindings, save and screenshot into the player folder only"

# ---- 2. second start reads them back
sed -i 's/^screenwidth=.*/screenwidth=1024/; s/^screenheight=.*/screenheight=768/' "$E2E_WORK/config.cfg"
launch "$TOP/home" "$TOP/xdg"
wait_window
wait_menu_ready
grep -qF "MenuMain::LoadContent() Loading old save..." "$E2E_WORK/log.txt" || fail "the second start did not load the save"
[ "$(window_size)" = 1024x768 ] || fail "window is $(window_size), the changed setting asked for 1024x768"
screenshot 2-second-start-1024x768
quit_from_menu
[ "$(sed -n 's/^screenwidth=//p' "$E2E_WORK/config.cfg")" = 1024 ] || fail "the setting did not survive the second start"
log "ok: second start read the save and the changed settings back"
PLAYED="$E2E_WORK"

# ---- 3. the default folder, and the one-time copy from the old game folder
OLD="$TOP/oldbuild/game"
mkdir -p "$OLD/screenshots"
cp "$PLAYED/config.cfg" "$PLAYED/bindings.cfg" "$PLAYED/savegame.kvs" "$OLD/"
cp "$shot" "$OLD/screenshots/screenshot7.png"
launch "$TOP/home2" "" TILVAN_LAUNCH_MOVE_FROM="$OLD"
wait_window
wait_menu_ready
[ "$E2E_WORK" = "$TOP/home2/.local/share/tilvan" ] && [ -L "$E2E_WORK/data" ] || fail "no player folder under ~/.local/share"
for f in config.cfg bindings.cfg savegame.kvs screenshots/screenshot7.png; do
    cmp -s "$OLD/$f" "$E2E_WORK/$f" || [ "$f" = config.cfg ] || fail "$f was not copied from the old folder"
done
grep -qF "MenuMain::LoadContent() Loading old save..." "$E2E_WORK/log.txt" || fail "the copied save was not loaded"
[ "$(window_size)" = 1024x768 ] || fail "the copied settings were not used (window $(window_size))"
grep -qF "moved the player's files from the old game folder $OLD to $E2E_WORK: config.cfg bindings.cfg savegame.kvs screenshots/" \
    "$E2E_WORK/launcher.log" || fail "launcher.log lacks the move line: $(cat "$E2E_WORK/launcher.log" 2>/dev/null)"
grep -qF "moved the player's files" "$TOP/stderr.txt" || fail "the move was not told on stderr"
quit_from_menu
[ -f "$OLD/savegame.kvs" ] || fail "the old save was removed"
# The next start finds the player's files and copies nothing, even after the old ones changed.
printf 'changed' >"$OLD/bindings.cfg"
launch "$TOP/home2" "" TILVAN_LAUNCH_MOVE_FROM="$OLD"
wait_window
wait_menu_ready
quit_from_menu
[ "$(grep -c "moved the player's files" "$E2E_WORK/launcher.log")" = 1 ] || fail "the files were copied more than once"
cmp -s "$OLD/bindings.cfg" "$E2E_WORK/bindings.cfg" && fail "a later start copied the old bindings over the player's"
log "ok: ~/.local/share/tilvan by default; the old folder's files copied once and logged"

# ---- 4. a read-only folder and a full one
# Both made in a private mount namespace: a read-only bind of the played folder over itself,
# and a 1 MiB tmpfs filled to the last byte. Root makes one directly (also inside a chroot,
# where a user namespace is refused); anyone else through a user namespace of their own.
if [ "$(id -u)" = 0 ]; then NS=(unshare -m); else NS=(unshare -rm); fi
if ! "${NS[@]}" true 2>/dev/null; then
    log "SKIPPED the read-only and full folder cases: this system allows no private mount namespace (${NS[*]})"
    exit 77
fi
for case in read-only full; do
    FOLDER="$TOP/$case/tilvan"
    mkdir -p "$FOLDER"
    cp -a "$PLAYED"/. "$FOLDER/"
    rm -f "$FOLDER/log.txt"
    if [ "$case" = read-only ]; then
        setup='mount --bind -o ro "$f" "$f"'
        reason="Read-only file system"
    else
        setup='mount -t tmpfs -o size=1m tmpfs "$f" && cp -a "$f.copy"/. "$f"/ &&
               { dd if=/dev/zero of="$f/filler" bs=4k 2>/dev/null || true; }'
        reason="No space left on device"
        cp -a "$FOLDER" "$FOLDER.copy"
        rm -rf "$FOLDER.copy/screenshots"
    fi
    before="$(cd "$FOLDER" && md5sum config.cfg bindings.cfg savegame.kvs)"
    # The wrapper runs the launcher (appended by launch) in the namespace and, once the game
    # has ended, records the player's files as the game left them there.
    launch "$TOP/home3" "$TOP/$case" "${NS[@]}" sh -c \
        'f="$1" out="$2"; shift 2; '"$setup"' || exit 99; "$@"; rc=$?; (cd "$f" && md5sum config.cfg bindings.cfg savegame.kvs) >"$out"; exit $rc' \
        sh "$FOLDER" "$TOP/$case.after"
    box="$(find_window "Cannot save" 60)" || fail "$case: no \"Cannot save\" box (stderr: $(cat "$TOP/stderr.txt"))"
    screenshot "4-$case-box"
    xdotool windowactivate --sync "$box" >/dev/null 2>&1 || xdotool windowfocus --sync "$box" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers Return
    grep -qF "Cannot save: Tilvan cannot write in its folder $FOLDER ($reason)" "$TOP/stderr.txt" ||
        fail "$case: stderr lacks the message: $(cat "$TOP/stderr.txt")"
    wait_window 60
    # The game runs on to the main menu; its log cannot be written, so look at it instead.
    sleep 8
    screenshot "4-$case-running"
    kill -0 "$GAME_PID" 2>/dev/null || fail "$case: the game ended after the message"
    quit_with_escape 30
    [ "$GAME_RC" = 0 ] || fail "$case: exit code $GAME_RC"
    [ "$before" = "$(cat "$TOP/$case.after")" ] || fail "$case: the player's files changed"
    log "ok: $case folder: message, the game ran on and quit normally, files untouched"
done
