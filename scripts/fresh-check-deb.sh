# The Debian package on a brand-new Debian 12 system; sourced by scripts/fresh-check.sh --deb
# once the new root is unpacked and mounted (ROOTFS, WORK, REPO, BRANCH, START, say and the
# cleanup trap come from there).
#
# 1. Builds the package from the committed branch cloned into the root, on this machine (the
#    new root stays free of build tools: it gets only what the package itself pulls in).
# 2. In the root: `apt install ./tilvan_VERSION_amd64.deb`, timed.
# 3. As a new user "player", starts the desktop entry's command under an Xvfb display of this
#    machine and waits for the main menu in the player's log; a screenshot is kept.
# 4. Upgrades to the same package with a higher version, starts it again, then purges it; the
#    player's folder must come through both unchanged.

SRC="$ROOTFS/root/tilvan"
PKGBUILD="$WORK/build"
say "building the package from $(git -C "$SRC" log -1 --format='%h %s')"
T0=$(date +%s)
cmake -S "$SRC" -B "$PKGBUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$PKGBUILD" -j "$(nproc)" --target tilvan_dist >"$WORK/build.log" 2>&1 || { tail -n 40 "$WORK/build.log"; exit 1; }
(cd "$PKGBUILD" && cpack -G DEB -B "$WORK/deb" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log"; exit 1; }
DEB_FILE="$(ls "$WORK"/deb/tilvan_*_amd64.deb)"
DEB_NAME="$(basename "$DEB_FILE")"
say "built $DEB_NAME in $(($(date +%s) - T0)) s: $(stat -c %s "$DEB_FILE") bytes, Installed-Size $(dpkg-deb -f "$DEB_FILE" Installed-Size) KiB"
say "Depends: $(dpkg-deb -f "$DEB_FILE" Depends)"
cp "$DEB_FILE" "$ROOTFS/root/"

inroot() { chroot "$ROOTFS" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

inroot apt-get update -qq
BEFORE_PKGS=$(inroot dpkg-query -W -f='${Package}\n' | wc -l)
# -x: the root's own files only, not what is mounted into it (/proc, /sys, /dev, /tmp).
BEFORE_KB=$(du -skx "$ROOTFS" | cut -f1)
T0=$(date +%s.%N)
inroot apt-get install -y -q "/root/$DEB_NAME" >"$WORK/apt-install.log" 2>&1 || { tail -n 40 "$WORK/apt-install.log"; exit 1; }
INSTALL_S=$(echo "$(date +%s.%N) - $T0" | bc)
AFTER_PKGS=$(inroot dpkg-query -W -f='${Package}\n' | wc -l)
AFTER_KB=$(du -skx "$ROOTFS" | cut -f1)
say "apt install ./$DEB_NAME: ${INSTALL_S} s (downloads included), $((AFTER_PKGS - BEFORE_PKGS)) packages, $(((AFTER_KB - BEFORE_KB) / 1024)) MiB more on disk"
{ grep -E "^Fetched|newly installed" "$WORK/apt-install.log" || true; } | sed 's/^/    /'

# A display of this machine's: the root shares /tmp, so its X socket is reachable in there.
for n in $(seq 150 250); do
    [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] && break
done
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
HOST_PIDS+=($!)
export DISPLAY=":$n"
for i in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
jwm >/dev/null 2>&1 &
HOST_PIDS+=($!)

# A plain user, made by hand: the minimal root has no useradd (package passwd is not essential).
echo 'player:x:1000:1000:Player:/home/player:/bin/sh' >>"$ROOTFS/etc/passwd"
echo 'player:x:1000:' >>"$ROOTFS/etc/group"
mkdir -p "$ROOTFS/home/player"
chown 1000:1000 "$ROOTFS/home/player"
PLAYER_DIR="$ROOTFS/home/player/.local/share/tilvan"
EXEC="$(sed -n 's/^Exec=//p' "$ROOTFS/usr/share/applications/org.tilvan.Tilvan.desktop")"
[ -n "$EXEC" ] || { say "the desktop entry has no Exec line"; exit 1; }

# play NAME: starts the menu entry's command as the player, waits for the main menu, takes a
# screenshot and ends the game with Escape.
play()
{
    local name="$1" pid i wid
    rm -f "$PLAYER_DIR/log.txt"
    chroot --userspec=1000:1000 "$ROOTFS" /usr/bin/env -i HOME=/home/player LANG=C.UTF-8 DISPLAY="$DISPLAY" \
        ALSOFT_DRIVERS=null PATH=/usr/local/bin:/usr/bin:/bin:/usr/games \
        sh -c "cd && exec $EXEC" >"$WORK/$name.out" 2>&1 &
    pid=$!
    HOST_PIDS+=("$pid")
    # The main menu takes keys only in the window the desktop has in front.
    wid="$(timeout 120 xdotool search --sync --name '^Tilvan$' 2>/dev/null | head -n 1)" || true
    [ -n "$wid" ] && { xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus "$wid" 2>/dev/null || true; }
    for i in $(seq 1 1200); do
        grep -qF "MenuMain::HandleInput() Menu ready" "$PLAYER_DIR/log.txt" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -qF "MenuMain::HandleInput() Menu ready" "$PLAYER_DIR/log.txt" 2>/dev/null; then
        say "$name: the game did not reach the main menu"
        cat "$WORK/$name.out"
        tail -n 30 "$PLAYER_DIR/log.txt" 2>/dev/null
        return 1
    fi
    sleep 1
    import -window root "$WORK/$name-menu.png" 2>/dev/null || true
    say "$name: $(grep -F "Menu ready" "$PLAYER_DIR/log.txt" | head -n 1)"
    for i in $(seq 1 60); do
        kill -0 "$pid" 2>/dev/null || break
        xdotool key Escape 2>/dev/null || true
        sleep 0.5
    done
    wait "$pid" || { say "$name: the game ended with status $?"; return 1; }
}

player_files() { (cd "$PLAYER_DIR" && md5sum config.cfg bindings.cfg && readlink data); }

play first-start
# Progress of the player's own, so there is a save for the upgrade and removal to leave alone.
printf 'KVS\0\3\0\1\0\1\0\10\0savegame' >"$PLAYER_DIR/savegame.kvs"
chown 1000:1000 "$PLAYER_DIR/savegame.kvs"
KEPT="$(player_files; md5sum "$PLAYER_DIR/savegame.kvs" | cut -d' ' -f1)"

# The upgrade: the same package one version up, installed over the first.
VERSION="$(dpkg-deb -f "$DEB_FILE" Version)"
mkdir "$WORK/up"
dpkg-deb -R "$DEB_FILE" "$WORK/up/tree"
sed -i "s/^Version: .*/Version: $VERSION.1/" "$WORK/up/tree/DEBIAN/control"
dpkg-deb -Zxz -b "$WORK/up/tree" "$ROOTFS/root/tilvan_${VERSION}.1_amd64.deb" >/dev/null
inroot apt-get install -y -q "/root/tilvan_${VERSION}.1_amd64.deb" >"$WORK/apt-upgrade.log" 2>&1 || { tail -n 20 "$WORK/apt-upgrade.log"; exit 1; }
say "upgraded to $(inroot dpkg-query -W -f='${Version}' tilvan)"
[ "$(player_files; md5sum "$PLAYER_DIR/savegame.kvs" | cut -d' ' -f1)" = "$KEPT" ] || { say "the upgrade changed the player's folder"; exit 1; }
play after-upgrade
grep -qF "MenuMain::LoadContent() Loading old save..." "$PLAYER_DIR/log.txt" || { say "the save was not read after the upgrade"; exit 1; }

KEPT="$(player_files; md5sum "$PLAYER_DIR/savegame.kvs" | cut -d' ' -f1)"
inroot apt-get purge -y -q tilvan >"$WORK/apt-purge.log" 2>&1 || { tail -n 20 "$WORK/apt-purge.log"; exit 1; }
[ ! -e "$ROOTFS/usr/bin/tilvan" ] && [ ! -e "$ROOTFS/usr/share/tilvan" ] || { say "the purge left the game behind"; exit 1; }
[ "$(player_files; md5sum "$PLAYER_DIR/savegame.kvs" | cut -d' ' -f1)" = "$KEPT" ] || { say "the purge changed the player's folder"; exit 1; }
say "purged: /usr/bin/tilvan and /usr/share/tilvan gone; the player's folder is unchanged: $(ls "$PLAYER_DIR" | tr '\n' ' ')"

SHOTS="/var/tmp/tilvan-fresh-deb-screens"
mkdir -p "$SHOTS"
cp "$WORK"/*-menu.png "$DEB_FILE" "$SHOTS/" 2>/dev/null && say "main menu screenshots and the package in $SHOTS"
ELAPSED=$(($(date +%s) - START))
say "---- summary ----"
say "$DEB_NAME: $(stat -c %s "$DEB_FILE") bytes; apt install ${INSTALL_S} s; started to the main menu, upgraded, purged, player files kept"
say "time: $((ELAPSED / 60)) min $((ELAPSED % 60)) s"
exit 0
