#!/usr/bin/env bash
# Reduce Motion: the same automatically played Arcade game (counted clock, fixed seeds) run
# twice, with the option off and on, stills saved through the first burst. Off, the colour-split
# flash and the shake move the HUD's "Arcade" label in some of those frames; on, that part of
# the picture stays exactly as before the burst in every frame, and the log's shake and split
# lines read zero.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harness/harness_lib.sh"

# The first group of this game bursts between update 500 and 550 (seed 7, Arcade stage 1).
BEFORE=470
STILLS="$BEFORE,$(seq -s, 500 6 548)"
# The "Arcade" label on the HUD at 1280 x 720: solid art, no particles, no counters.
CROP="140x40+322+64"

run()
{
    local motion="$1" prefix="$2"
    fresh_workdir
    printf 'fullscreen=0\nmusicenabled=0\nmusicvolume=50\nreducemotion=%s\nscreenheight=720\nscreenwidth=1280\nsoundenabled=1\nsoundvolume=100\nvibration=1\n' \
        "$motion" >"$E2E_WORK/config.cfg"
    start_game --mode arcade --level 1 --seed 7 --new-save --scene game --still "$STILLS" "$prefix"
    wait_game_exit 240
    [ "$GAME_RC" = 0 ] || fail "reducemotion=$motion: exit code $GAME_RC"
    grep -qF "GameArcade::Update() 2 blocks destroyed" "$E2E_WORK/log.txt" || fail "reducemotion=$motion: no burst"
    cp "$E2E_WORK/log.txt" "$E2E_ARTIFACTS/log-reducemotion-$motion.txt"
    cp "$E2E_WORK"/"$prefix"*.png "$E2E_ARTIFACTS/"
}

# changed_pixels A B: pixels of the label that differ by more than 8 % between two stills.
changed_pixels()
{
    /usr/bin/convert "$1" -crop "$CROP" +repage "$E2E_WORK/a.png"
    /usr/bin/convert "$2" -crop "$CROP" +repage "$E2E_WORK/b.png"
    # compare prints the count on stderr and exits 1 when the pictures differ.
    /usr/bin/compare -metric AE -fuzz 8% "$E2E_WORK/a.png" "$E2E_WORK/b.png" null: 2>&1 || true
}

start_display 1280x720

run 0 moving_
moved=0
for f in "$E2E_ARTIFACTS"/moving_*.png; do
    n="$(changed_pixels "$E2E_ARTIFACTS/moving_$BEFORE.png" "$f")"
    [[ "$n" =~ ^[0-9]+$ ]] || fail "compare: $n"
    [ "$n" -gt 200 ] && moved=$((moved + 1))
done
log "reduce motion off: the label moved in $moved of the stills"
[ "$moved" -gt 0 ] || fail "with reduce motion off no still shows the flash or shake: the check would prove nothing"
grep -qE "Colour split settled, largest amount [1-9]" "$E2E_ARTIFACTS/log-reducemotion-0.txt" ||
    fail "no colour split logged with reduce motion off"

run 1 still_
for f in "$E2E_ARTIFACTS"/still_*.png; do
    n="$(changed_pixels "$E2E_ARTIFACTS/still_$BEFORE.png" "$f")"
    [ "$n" = 0 ] || fail "reduce motion on: $(basename "$f") differs from before the burst in $n pixels"
done
log_file="$E2E_ARTIFACTS/log-reducemotion-1.txt"
grep -qF "Colour split settled, largest amount 0" "$log_file" || fail "no zero colour split logged"
grep -E "Colour split settled, largest amount [^0]" "$log_file" && fail "a colour split showed with reduce motion on"
grep -qF "Shake settled, largest offset 0, 0" "$log_file" || fail "no zero shake logged"
grep -E "Shake settled, largest offset .*[1-9]" "$log_file" && fail "the screen shook with reduce motion on"
# For people: the top of the HUD in the middle of the burst, option off above, on below.
/usr/bin/convert "$E2E_ARTIFACTS/moving_524.png" "$E2E_ARTIFACTS/still_524.png" -crop 520x140+240+20 +repage \
    -append "$E2E_ARTIFACTS/burst-524-off-above-on-below.png" || true
log "passed"
