#!/usr/bin/env bash
# A damaged data folder as a player could end up with: one texture taken out of the texture
# pack, one shader out of the shader pack, a texture pack that is not a pack at all. The game
# shows the "File not found" box (dismissed here with Return), logs the "File missing" line and
# exits with -1, or -2 when it went on to ask that texture for a sprite.
source "$(dirname "$0")/lib.sh"

PAK="${TILVAN_BUILD_DIR:?}/tools/pak/tilvan_pak"
[ -x "$PAK" ] || fail "pack builder not built: $PAK"
[ -f "$TILVAN_DATA_DIR/textures.kpk" ] || fail "no built texture pack in $TILVAN_DATA_DIR"

# repack PACK ENTRY [--shader-key]: rebuilds the pack without ENTRY, with the builder itself.
repack()
{
    local pack="$1" drop="$2" key="${3:-}" dir name
    dir="$(mktemp -d "$E2E_WORK/repack-XXXX")"
    while IFS=$'\t' read -r _ _ name _; do
        [ "$name" = "$drop" ] && continue
        # Plain copies go back in scrambled by create, so extract them plain.
        "$PAK" extract "$pack" "$name" $key >"$dir/$name"
    done < <("$PAK" list "$pack")
    "$PAK" create "$pack" $key --from-dir "$dir"
    rm -rf "$dir"
    ! "$PAK" list "$pack" | cut -f3 | grep -qxF "$drop" || fail "$drop still in $pack"
}

dismiss_box()
{
    local id
    id="$(find_window "File not found" 30)" || fail "no \"File not found\" box appeared"
    screenshot "box-$1"
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers Return
    # The box is gone once dismissed.
    local i
    for i in $(seq 1 50); do
        xwininfo -id "$id" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the box did not close on Return"
}

expect_exit()
{
    local want="$1"
    wait_game_exit 30
    # A process exit status is the code modulo 256: -1 is 255, -2 is 254.
    [ "$GAME_RC" = "$(((want + 256) % 256))" ] || fail "exit status $GAME_RC, expected $want"
    grep -qxF "Core::Run() Returning with exit code $want" "$E2E_WORK/log.txt" || fail "log lacks the exit code $want"
}

start_display 1920x1080

# 1. The cursor texture is missing: box, "File missing", then the sprite request ends with -2.
fresh_workdir
copy_data
repack "$E2E_WORK/data/textures.kpk" mousecursor.png
start_game
dismiss_box cursor
expect_exit -2
grep -qxF "TextureAsset::LoadAsset(Pak) File missing, filename: mousecursor.png" "$E2E_WORK/log.txt" ||
    fail "no File missing line for the texture"
grep -qxF "TextureAsset::GetSprite() Asset has not been loaded" "$E2E_WORK/log.txt" || fail "no GetSprite line"
grep -qxF "PakFile Error: File cannot be found: mousecursor.png" "$E2E_WORK/stdout.txt" || fail "stdout: $(cat "$E2E_WORK/stdout.txt")"
grep -qxF "File not found" "$E2E_WORK/stdout.txt" || fail "stdout lacks File not found"
grep -qF "Error! File not found: mousecursor.png" "$E2E_WORK/stderr.txt" || fail "the box text was not echoed to stderr"
log "ok: missing texture -> box, -2"

# 2. The fade shader is missing: box, "File missing", -1 (nothing asks it for more).
fresh_workdir
copy_data
repack "$E2E_WORK/data/shaders.kpk" fade.fx --shader-key
start_game
dismiss_box shader
expect_exit -1
grep -qxF "ShaderAsset::LoadAsset(Pak) File missing, filename: fade.fx" "$E2E_WORK/log.txt" ||
    fail "no File missing line for the shader"
grep -q "GetSprite" "$E2E_WORK/log.txt" && fail "the cursor should have loaded"
log "ok: missing shader -> box, -1"

# 3. A texture pack that is not a pack: the format message, then the same path as a missing
# entry. Also a short file that stops inside the header.
for damage in garbage truncated; do
    fresh_workdir
    copy_data
    if [ "$damage" = garbage ]; then
        head -c 5000 /dev/urandom >"$E2E_WORK/data/textures.kpk"
        expected="Invalid PakFile: Format not detected"
    else
        head -c 5 "$TILVAN_DATA_DIR/textures.kpk" >"$E2E_WORK/data/textures.kpk"
        expected="PakFile Error: PakFile not opened or assigned."
    fi
    start_game
    dismiss_box "$damage"
    expect_exit -2
    grep -qxF "$expected" "$E2E_WORK/stdout.txt" || fail "$damage: stdout is $(cat "$E2E_WORK/stdout.txt")"
    log "ok: $damage texture pack -> box, -2"
done
log "passed"
