#!/usr/bin/env bash
# Does the README's test command pass on a brand-new Debian 12 system?
#
# Builds (or reuses) a minimal Debian 12 root with nothing but apt in it, clones the committed
# main branch into it and runs `./tilvan.sh test` there through chroot, exactly as a newcomer
# would on a new machine. Anything the project forgot to list in scripts/packages.txt shows up
# here as a failed install, build or test, where a developer's own machine would hide it.
#
#   scripts/fresh-check.sh [--refresh] [--keep] [--branch NAME] [--deb]
#     --refresh      build the cached root anew (it is otherwise reused for a week)
#     --keep         leave the root folder behind for a look inside (its path is printed)
#     --branch NAME  check another committed branch instead of main
#     --deb          check the Debian package instead of the test command: build
#                    tilvan_VERSION_amd64.deb from the committed branch (on this machine, in a
#                    scratch build folder), install it in the new root with `apt install`, start
#                    the desktop entry's command as a player under Xvfb to the main menu, upgrade
#                    it, remove it, and check that the player's folder stays as it was
#
# Needs root (chroot, mounts) and network access to the machine's own Debian mirrors: the root
# is built from the apt sources this machine uses, read at run time.
set -euo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BRANCH=main
REFRESH=0
KEEP=0
DEB=0
while [ $# -gt 0 ]; do
    case "$1" in
        --refresh) REFRESH=1 ;;
        --keep) KEEP=1 ;;
        --branch) BRANCH="${2:?--branch needs a name}"; shift ;;
        --deb) DEB=1 ;;
        *) echo "usage: $0 [--refresh] [--keep] [--branch NAME] [--deb]" >&2; exit 2 ;;
    esac
    shift
done

say() { printf 'fresh-check: %s\n' "$*"; }

if [ "$(id -u)" -ne 0 ]; then
    say "needs root: it builds a Debian root folder, mounts /proc, /sys and /dev into it and runs"
    say "the tests there through chroot. Run it as root, or with: sudo $0"
    exit 2
fi

CACHE="${TILVAN_FRESH_CACHE:-/var/cache/tilvan-fresh}"
TARBALL="$CACHE/bookworm-apt.tar"
START=$(date +%s)

# mmdebstrap is only needed by this check, not by the game or its tests.
if ! command -v mmdebstrap >/dev/null; then
    say "installing mmdebstrap"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
fi

# The Debian 12 entries of this machine's own apt sources (one-line and deb822 files), so the
# check uses whatever mirror the machine is set up with. Third-party repositories are left out:
# a new system would not have them.
debian_sources()
{
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '$1 == "deb" {
                 line = $0; sub(/\[[^]]*\]/, "", line); n = split(line, w, /[ \t]+/)
                 if (n >= 4 && w[3] ~ /^bookworm/ && ($0 !~ /signed-by=/ || $0 ~ /debian-archive-keyring/))
                     print line
             }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             {
                 uris = ""; suites = ""; comps = ""; signed = ""; enabled = "yes"; types = ""
                 for (i = 1; i <= NF; i++) {
                     if ($i ~ /^#/) continue
                     split($i, kv, /:[ \t]*/)
                     key = tolower(kv[1]); val = substr($i, index($i, ":") + 1); gsub(/^[ \t]+/, "", val)
                     if (key == "types") types = val
                     else if (key == "uris") uris = val
                     else if (key == "suites") suites = val
                     else if (key == "components") comps = val
                     else if (key == "signed-by") signed = val
                     else if (key == "enabled") enabled = tolower(val)
                 }
                 if (types !~ /(^| )deb( |$)/ || enabled == "no" || suites !~ /bookworm/) next
                 if (signed != "" && signed !~ /debian-archive-keyring/) next
                 nu = split(uris, u, /[ \t]+/); ns = split(suites, s, /[ \t]+/)
                 for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) print "deb " u[a] " " s[b] " " comps
             }' "$f"
    done
}

mkdir -p "$CACHE"
if [ "$REFRESH" = 1 ] || [ ! -s "$TARBALL" ] || [ -n "$(find "$TARBALL" -mtime +7 2>/dev/null)" ]; then
    SOURCES="$(debian_sources | sort -u)"
    [ -n "$SOURCES" ] || { say "found no Debian 12 (bookworm) entries in this machine's apt sources"; exit 2; }
    say "building a minimal Debian 12 root (mmdebstrap --variant=apt) from:"
    printf '%s\n' "$SOURCES" | sed 's/^/    /'
    printf '%s\n' "$SOURCES" > "$CACHE/sources.list"
    rm -f "$TARBALL.part"
    mmdebstrap --quiet --variant=apt --format=tar bookworm "$TARBALL.part" "$CACHE/sources.list"
    mv "$TARBALL.part" "$TARBALL"
else
    say "reusing the cached root $TARBALL (--refresh builds it anew)"
fi

WORK="$(mktemp -d /var/tmp/tilvan-fresh-XXXXXX)"
ROOTFS="$WORK/root"
MOUNTS=()

HOST_PIDS=()

cleanup()
{
    local rc=$? m i
    for i in "${HOST_PIDS[@]:-}"; do
        [ -n "$i" ] && kill "$i" 2>/dev/null || true
    done
    # Undo the mounts innermost first; never delete the folder while anything is still mounted
    # in it, or rm would reach into the host's /dev or /tmp.
    for ((i = ${#MOUNTS[@]} - 1; i >= 0; i--)); do
        m="${MOUNTS[$i]}"
        mountpoint -q "$m" && { umount -R "$m" 2>/dev/null || umount -R -l "$m" 2>/dev/null || true; }
    done
    if findmnt -rn -o TARGET | grep -q "^$ROOTFS"; then
        say "something is still mounted under $ROOTFS; leaving it in place"
    elif [ "$KEEP" = 1 ]; then
        say "kept the root at $ROOTFS"
    else
        rm -rf "$WORK"
    fi
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$ROOTFS"
tar -C "$ROOTFS" -xf "$TARBALL"
cp /etc/resolv.conf "$ROOTFS/etc/resolv.conf" 2>/dev/null || true

say "cloning the committed $BRANCH of $REPO"
git clone --quiet --branch "$BRANCH" "$REPO" "$ROOTFS/root/tilvan"
say "checking $(git -C "$ROOTFS/root/tilvan" log -1 --format='%h %s')"

mount_into()
{
    local target="$ROOTFS$1"
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    MOUNTS+=("$target")
}
mount_into /proc -t proc proc
mount_into /sys -t sysfs sysfs
mount_into /dev --rbind /dev
mount --make-rslave "$ROOTFS/dev"
# X servers are found through abstract sockets, which a chroot shares with the host: sharing
# /tmp as well lets the tests see which display numbers are taken, so a test display in here
# never collides with (or talks to) one outside.
mount_into /tmp --bind /tmp

[ "$DEB" = 1 ] && { source "$REPO/scripts/fresh-check-deb.sh"; exit $?; }

say "running ./tilvan.sh test inside the new root"
LOG="$WORK/test.log"
set +e
chroot "$ROOTFS" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c 'cd /root/tilvan && ./tilvan.sh test' 2>&1 | tee "$LOG"
STATUS=${PIPESTATUS[0]}
set -e

ELAPSED=$(($(date +%s) - START))
echo
say "---- summary ----"
grep -E "tests passed|tests failed|^\s+[0-9]+ - .*\((Failed|Timeout|Not Run|SEGFAULT|Subprocess aborted)\)" "$LOG" || say "no ctest summary (the install or build failed; see above)"
say "time: $((ELAPSED / 60)) min $((ELAPSED % 60)) s, exit status $STATUS"
exit "$STATUS"
