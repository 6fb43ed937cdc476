#!/bin/sh
# Starts Tilvan for a player. The game reads data/ and writes its log, settings, key bindings,
# save and screenshots in its working folder; this launcher makes that folder the player's own,
# ${XDG_DATA_HOME:-$HOME/.local/share}/tilvan/, so nothing of the player's lives next to the
# program (where a package upgrade, a removed build folder or a clean clone would take it away).
# The game's data is reached from there through a link named "data" to the installed data: one
# copy for every player, and the link follows the installed game across upgrades.
#
# Installed as PREFIX/bin/tilvan; it finds the game relative to itself (PREFIX/lib/tilvan/tilvan
# and PREFIX/share/tilvan/data), so an install into any prefix works. `./tilvan.sh run` starts
# the built game through this same script, naming the build's game and data in
# TILVAN_LAUNCH_BIN and TILVAN_LAUNCH_DATA, and the build's old game folder in
# TILVAN_LAUNCH_MOVE_FROM: a player's files from there are copied over once.
# Every argument goes on to the game.
set -u

say() { printf 'tilvan: %s\n' "$*" >&2; }

here=$(dirname "$(readlink -f "$0")")
prefix=$(dirname "$here")
bin=${TILVAN_LAUNCH_BIN:-$prefix/lib/tilvan/tilvan}
data=${TILVAN_LAUNCH_DATA:-$prefix/share/tilvan/data}
move_from=${TILVAN_LAUNCH_MOVE_FROM:-}

if [ ! -x "$bin" ] || [ ! -d "$data" ]; then
    say "the game is not complete: expected the program $bin and the data folder $data"
    exit 1
fi
data=$(readlink -f "$data")

# Relative XDG paths are invalid and to be ignored; without HOME there is no player folder.
base=${XDG_DATA_HOME:-}
case "$base" in /*) ;; *) base=${HOME:+$HOME/.local/share} ;; esac
folder=${base:+$base/tilvan}

# The player's files and the one line the launcher keeps about them (the game's own log.txt
# starts afresh at every start).
player_files="config.cfg bindings.cfg savegame.kvs records.kvs"
note() { say "$*"; printf '%s\n' "$*" >>"$folder/launcher.log" 2>/dev/null || true; }

# Settles the folder: created, its data link pointing at this game's data. Fails when the
# folder cannot be made or the link cannot be set (a read-only folder that has no link yet).
prepare()
{
    [ -n "$folder" ] || { why="neither XDG_DATA_HOME nor HOME is set"; return 1; }
    why=$(mkdir -p "$folder" 2>&1) || return 1
    [ "$(readlink "$folder/data" 2>/dev/null)" = "$data" ] && return 0
    if [ -e "$folder/data" ] && [ ! -L "$folder/data" ]; then
        why="$folder/data is in the way (it is not a link to the game's data)"
        return 1
    fi
    why=$(ln -sfn "$data" "$folder/data" 2>&1) || return 1
}

# One-time move from the build's old game folder: only when the player folder holds none of
# the player's files yet, so it never overwrites anything. Copied, not moved: the old files
# stay where they were until the player removes them.
move_old_files()
{
    [ -n "$move_from" ] && [ -d "$move_from" ] || return 0
    [ "$(readlink -f "$move_from")" = "$(readlink -f "$folder")" ] && return 0
    for f in $player_files; do
        [ -e "$folder/$f" ] && return 0
    done
    copied=""
    for f in $player_files; do
        if [ -f "$move_from/$f" ]; then
            cp -p "$move_from/$f" "$folder/$f" || { note "could not copy $move_from/$f to $folder"; return 0; }
            copied="$copied $f"
        fi
    done
    if [ -d "$move_from/screenshots" ] && [ ! -e "$folder/screenshots" ]; then
        cp -pR "$move_from/screenshots" "$folder/screenshots" && copied="$copied screenshots/"
    fi
    [ -n "$copied" ] && note "moved the player's files from the old game folder $move_from to $folder:$copied (the originals are left in place)"
    return 0
}

if prepare; then
    move_old_files
    cd "$folder" || exit 1
    exec "$bin" "$@"
fi

# No usable player folder: the game runs in a throw-away folder, so it keeps its settings and
# progress for this session only, and the player is told why.
say "cannot use the folder for your files ${folder:-(none)}: $why"
say "playing without keeping settings, key bindings or progress this time"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tilvan-XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
trap 'exit 130' INT TERM
ln -s "$data" "$tmp/data"
if [ -n "$folder" ]; then
    # A read-only folder still holds the player's settings and save: read them, change nothing.
    for f in $player_files; do
        [ -f "$folder/$f" ] && cp "$folder/$f" "$tmp/$f"
    done
fi
cd "$tmp" || exit 1
"$bin" "$@"
