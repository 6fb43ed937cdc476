#!/usr/bin/env bash
# Tilvan's two front doors:
#   ./tilvan.sh run    install what is missing, build, make the game data, start the game
#                      (the player's files in ${XDG_DATA_HOME:-~/.local/share}/tilvan/)
#   ./tilvan.sh test   the same set-up, then every test, headless under Xvfb
#   ./tilvan.sh test --sanitize
#                      the unit and end-to-end tests built with AddressSanitizer and
#                      UndefinedBehaviorSanitizer in build-sanitize/; fails on any report
#                      (only leaks wholly inside system libraries are let through)
#   ./tilvan.sh test --sanitize quick
#                      the same with the unit tests and one full-flow end-to-end test only
#                      (a faster look; CI runs the whole sanitized set)
# Both are idempotent: a second call only rebuilds what changed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${TILVAN_BUILD_DIR:-$ROOT/build}"
JOBS="$(nproc 2>/dev/null || echo 2)"

say() { printf 'tilvan: %s\n' "$*"; }

# The tests' shared virtual display. -noreset: an X server resets itself whenever its last client
# leaves, and refuses connections while it does; unit tests come and go one process at a time, so
# one of them now and then found the display gone ("Failed to open X11 display").
XVFB_ARGS="-screen 0 1280x1024x24 -noreset"

install_packages() {
    local wanted missing=()
    wanted=$(grep -v -E '^\s*(#|$)' "$ROOT/scripts/packages.txt")
    for p in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing missing packages: ${missing[*]}"
    local SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { say "need root or sudo to install: ${missing[*]}"; exit 1; }
        SUDO="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE="${TILVAN_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
    cmake --build "$BUILD" -j "$JOBS"
}

# The unit and end-to-end tests with both sanitizers. Reports go to files as well as to the
# test's output, so a report fails the run even where a test does not look at exit codes.
sanitized_test() {
    BUILD="${TILVAN_SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
    build -DTILVAN_SANITIZE=ON
    cd "$BUILD"
    local reports="$BUILD/sanitizer-reports" rc=0
    rm -rf "$reports"
    mkdir -p "$reports"
    export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan:log_exe_name=1"
    # A leak alone must not fail a test: the leaks of system libraries are judged below, with
    # the rest of the reports.
    export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitize/lsan.supp:print_suppressions=0:exitcode=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan:log_exe_name=1"
    if [ "${1:-}" = "quick" ]; then
        xvfb-run -a -s "$XVFB_ARGS" ctest --output-on-failure -j "$JOBS" -L unit || rc=$?
        xvfb-run -a -s "$XVFB_ARGS" ctest --output-on-failure -R '^e2e\.test_flow_play$' || rc=$?
    else
        xvfb-run -a -s "$XVFB_ARGS" \
            ctest --output-on-failure -j "$JOBS" --timeout 900 -L 'unit|e2e' || rc=$?
    fi
    # Only leaks wholly inside system libraries are let through (see check_reports.py).
    if ! /usr/bin/python3 "$ROOT/tests/sanitize/check_reports.py" "$reports"; then
        say "sanitizer reports outside system libraries: the run fails"
        exit 1
    fi
    [ "$rc" -eq 0 ] && say "sanitized run: no report outside the suppressions"
    exit "$rc"
}

cmd="${1:-}"
case "$cmd" in
    run)
        install_packages
        build
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
            say "no display found (DISPLAY is not set): the game needs a desktop session to open its window."
            exit 1
        fi
        if [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
            say "cannot reach the display $DISPLAY: the game needs a running desktop session to open its window."
            exit 1
        fi
        shift
        # Through the same launcher as the installed game: the player's files go to
        # ${XDG_DATA_HOME:-~/.local/share}/tilvan/ (not into the build folder, where a clean
        # build would take them), the data is reached through a link to build/game/data, and
        # files an older build left in build/game/ are copied over once.
        exec env TILVAN_LAUNCH_BIN="$BUILD/game/tilvan" TILVAN_LAUNCH_DATA="$BUILD/game/data" \
            TILVAN_LAUNCH_MOVE_FROM="$BUILD/game" "$ROOT/dist/tilvan-launcher.sh" "$@"
        ;;
    test)
        install_packages
        [ "${2:-}" = "--sanitize" ] && sanitized_test "${3:-}"
        build
        cd "$BUILD"
        # One virtual display for the whole run; the end-to-end tests start their own
        # displays at the sizes they need.
        xvfb-run -a -s "$XVFB_ARGS" \
            ctest --output-on-failure -j "$JOBS" --timeout 900
        ;;
    *)
        echo "usage: $0 run|test [--sanitize]" >&2
        exit 2
        ;;
esac
