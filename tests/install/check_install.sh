#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, then what a desktop and a packager look at: the
# launcher and the game in their places, the whole data folder, a valid desktop entry
# (desktop-file-validate), valid AppStream metadata (appstreamcli validate), a man page man
# reads without warnings, and the icons at the sizes their folders promise.
set -euo pipefail
: "${TILVAN_BUILD_DIR:?}" "${TILVAN_DATA_DIR:?}"

PREFIX="$(mktemp -d /tmp/tilvan-install-XXXXXX)"
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$TILVAN_BUILD_DIR" --prefix "$PREFIX" >/dev/null

[ -x "$PREFIX/bin/tilvan" ] || fail "no launcher at bin/tilvan"
[ -x "$PREFIX/lib/tilvan/tilvan" ] || fail "no game at lib/tilvan/tilvan"
# Every built data file is installed, and nothing else.
diff <(cd "$TILVAN_DATA_DIR" && find . -type f | sort) <(cd "$PREFIX/share/tilvan/data" && find . -type f | sort) ||
    fail "the installed data differs from the built data (listing above)"
cmp -s "$TILVAN_DATA_DIR/levels.dat" "$PREFIX/share/tilvan/data/levels.dat" || fail "levels.dat differs"
# Nothing outside the prefix's usual folders.
extra="$(cd "$PREFIX" && ls | grep -vxE 'bin|lib|share' || true)"
[ -z "$extra" ] || fail "unexpected top-level folders: $extra"

desktop="$PREFIX/share/applications/org.tilvan.Tilvan.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx "Exec=tilvan" "$desktop" || fail "the desktop entry does not start the launcher"
grep -qx "Icon=tilvan" "$desktop" || fail "the desktop entry names another icon"

metainfo="$PREFIX/share/metainfo/org.tilvan.Tilvan.metainfo.xml"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -qF '<launchable type="desktop-id">org.tilvan.Tilvan.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not name the desktop entry"

man="$PREFIX/share/man/man6/tilvan.6.gz"
[ -f "$man" ] || fail "no man page tilvan(6)"
warnings="$(MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null)"
[ -z "$warnings" ] || fail "man warns about tilvan(6): $warnings"
text="$(MANWIDTH=80 man -l "$man" 2>/dev/null)"
for want in "-nogpucheck" "config.cfg" "savegame.kvs" "bindings.cfg" "screenshots" ".local/share/tilvan" "XDG_DATA_HOME"; do
    grep -qF -- "$want" <<<"$text" || fail "the man page does not mention $want"
done

for size in 32 64 128 256; do
    icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/tilvan.png"
    [ -f "$icon" ] || fail "no ${size}px icon"
    got="$(/usr/bin/identify -format '%wx%h %[channels]' "$icon")"
    case "$got" in "${size}x${size} srgba"*) ;; *) fail "icon $icon is $got, expected ${size}x${size} with alpha" ;; esac
done
# The 32 px icon is the window icon itself.
cmp -s "$PREFIX/share/icons/hicolor/32x32/apps/tilvan.png" "$TILVAN_DATA_DIR/appIcon.png" ||
    fail "the 32px desktop icon is not the window icon"

echo "ok: installed tree, desktop entry, AppStream metadata, man page and icons"
