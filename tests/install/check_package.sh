#!/usr/bin/env bash
# The Debian package, built with cpack from the build's own install rules into a scratch
# folder: its name, its dependencies (the libraries dpkg-shlibdeps finds in the binary plus
# the error box's fonts), only files under /usr, no maintainer scripts (so installing,
# upgrading or removing it cannot touch a player's folder) and a stripped binary.
set -euo pipefail
: "${TILVAN_BUILD_DIR:?}"

OUT="$(mktemp -d /tmp/tilvan-package-XXXXXX)"
trap 'rm -rf "$OUT"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$TILVAN_BUILD_DIR" && cpack -G DEB -B "$OUT" >"$OUT/cpack.log" 2>&1) || { cat "$OUT/cpack.log"; fail "cpack failed"; }
version="$(sed -n 's/^project(Tilvan VERSION \([0-9.]*\).*/\1/p' "${TILVAN_SOURCE_DIR:?}/CMakeLists.txt")"
deb="$OUT/tilvan_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$OUT")"

[ "$(dpkg-deb -f "$deb" Package)" = tilvan ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends" >&2
for want in libsfml-graphics2.5 libsfml-audio2.5 libsdl2-2.0-0 libpng16-16 'libboost-filesystem1\.74\.0' libx11-6 libc6 xfonts-base fonts-dejavu-core; do
    grep -qE "(^|, )$want( |,|$)" <<<"$depends" || fail "Depends lacks $want"
done

paths="$(dpkg-deb -c "$deb" | awk '{print $6}')"
outside="$(grep -vE '^\./(usr/.*)?$' <<<"$paths" || true)"
[ -z "$outside" ] || fail "files outside /usr: $outside"
for want in ./usr/bin/tilvan ./usr/lib/tilvan/tilvan ./usr/share/tilvan/data/levels.dat \
    ./usr/share/applications/org.tilvan.Tilvan.desktop ./usr/share/metainfo/org.tilvan.Tilvan.metainfo.xml \
    ./usr/share/man/man6/tilvan.6.gz ./usr/share/icons/hicolor/256x256/apps/tilvan.png; do
    grep -qxF "$want" <<<"$paths" || fail "the package lacks $want"
done

mkdir "$OUT/control"
dpkg-deb -e "$deb" "$OUT/control"
scripts="$(cd "$OUT/control" && ls | grep -vxE 'control|md5sums' || true)"
[ -z "$scripts" ] || fail "the package has maintainer scripts or conffiles: $scripts"

mkdir "$OUT/tree"
dpkg-deb -x "$deb" "$OUT/tree"
file -b "$OUT/tree/usr/lib/tilvan/tilvan" | grep -q ", stripped" || fail "the game binary is not stripped"

echo "ok: $(basename "$deb"), $(stat -c %s "$deb") bytes, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
