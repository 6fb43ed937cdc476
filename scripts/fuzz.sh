#!/usr/bin/env bash
# Fuzzes the readers of outside bytes with libFuzzer (+ AddressSanitizer, UndefinedBehaviorSanitizer):
#   scripts/fuzz.sh [TARGET] [SECONDS]     one target, or all one after the other (default: all, 60 s each)
#   scripts/fuzz.sh --runs N [TARGET]      a fixed number of runs of each, from the seeds (the test suite's check)
#   scripts/fuzz.sh --until N [TARGET]     a long run: N executions of each on its growing corpus
# TARGET is pak, level, save, config or all. Builds with clang into build/fuzz/ (TILVAN_FUZZ_DIR
# to change), seeds each target's corpus (build/fuzz/corpus/TARGET) with hand-made files and,
# when the game's data is built, the real ones. The corpus grows from run to run; findings
# (crash-, leak-, oom-, timeout- files) are kept in build/fuzz/findings/ and make the script
# fail. Every run is held to 512 MB of memory.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${TILVAN_FUZZ_DIR:-$ROOT/build/fuzz}"
DATA="${TILVAN_DATA_DIR:-$ROOT/build/game/data}"
ALL="pak level save config"

RUNS=""
UNTIL=""
if [ "${1:-}" = "--runs" ]; then
    RUNS="${2:?--runs needs a number}"
    shift 2
elif [ "${1:-}" = "--until" ]; then
    UNTIL="${2:?--until needs a number}"
    shift 2
fi
TARGET="${1:-all}"
SECONDS_TO_RUN="${2:-${FUZZ_SECONDS:-60}}"
case "$TARGET" in
    all) TARGETS="$ALL" ;;
    pak | level | save | config) TARGETS="$TARGET" ;;
    *) echo "usage: $0 [pak|level|save|config|all] [SECONDS] | --runs N [TARGET] | --until N [TARGET]" >&2; exit 2 ;;
esac

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$OUT" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILVAN_FUZZ=ON >/dev/null
for t in $TARGETS; do
    cmake --build "$OUT" --target "${t}_fuzz" -j2 >"$OUT/build-$t.log" 2>&1 ||
        { cat "$OUT/build-$t.log"; exit 1; }
done

FINDINGS="$OUT/findings"
mkdir -p "$FINDINGS"
STARTED="$OUT/.started"
touch "$STARTED"

# Hand-made seeds: small, valid and nearly valid files of each kind.
seed()
{
    local target="$1" dir="$OUT/seeds/$1"
    rm -rf "$dir"
    mkdir -p "$dir"
    /usr/bin/python3 - "$target" "$dir" <<'PY'
import os, struct, sys
target, out = sys.argv[1], sys.argv[2]
def put(name, data):
    open(os.path.join(out, name), 'wb').write(data)
if target == 'pak':
    def rec(size, off, name):
        return struct.pack('<II', size, off) + name.encode().ljust(32, b'\0')[:32]
    def pack(entries, d=None):
        base = 7 + 40 * len(entries)
        dirs, data = b'', b''
        for name, body in entries:
            dirs += rec(len(body), base + len(data), name)
            data += body
        return b'KPK' + struct.pack('<I', 40 * len(entries) if d is None else d) + dirs + data
    put('empty', b'KPK\0\0\0\0')
    put('one', pack([('a.png', b'\x89PNG....')]))
    put('two41', pack([('x', b'first'), ('y', b'second')], d=41))
    put('dups', pack([('n' * 31, b'one'), ('n' * 31, b'two')]))
    put('short', b'KPK\x28\0')
elif target == 'level':
    def level(flags=(1, 1, 1, 1), limit=60, destroy=10, board=None, spawn=None):
        board = board or bytes([0xFF] * 60 + [0, 1, 2, 3, 0, 1])
        spawn = spawn or bytes([0xFF] * 66)
        return bytes(flags) + struct.pack('<hh', limit, destroy) + b'\0' * 4 + board + spawn
    put('empty', struct.pack('<II', 0, 0))
    put('one_each', struct.pack('<II', 1, 1) + level() + level(limit=3, destroy=0, spawn=bytes(range(11)) * 6))
    put('cut', struct.pack('<II', 2, 0) + level() + level()[:50])
    put('huge_counts', struct.pack('<II', 0xFFFFFFFF, 0xFFFFFFFF) + level())
    put('trailing', struct.pack('<II', 1, 0) + level() + b'xyz')
    put('odd_cells', struct.pack('<II', 0, 1) + level(board=bytes(range(200, 255)) + bytes(11)))
elif target == 'save':
    def save(a, p, ta, tp, name, length=None):
        n = len(name) if length is None else length
        return b'KVS\0' + struct.pack('<HHBBH', a, p, ta, tp, n) + name
    put('new_game', save(0, 0, 0, 0, b'savegame'))
    put('progress', save(7, 3, 1, 1, b'player'))
    put('long_name', save(19, 19, 1, 0, b'n' * 200))
    put('zero_in_name', save(1, 2, 0, 1, b'ab\0cd'))
    put('cut_name', save(1, 1, 1, 1, b'abc', length=10))
    put('short', b'KVS\0\1\0')
    put('foreign', b'PNG\0' + b'\0' * 16)
elif target == 'config':
    put('config', b'fullscreen=0\nmusicenabled=1\nmusicvolume=50\nscreenheight=720\nscreenwidth=1280\n'
                  b'soundenabled=1\nsoundvolume=100\nvibration=1\n')
    put('bindings', b'keyboard_drop=57\nkeyboard_left=71\nkeyboard_pause=36\nkeyboard_right=72\n'
                    b'keyboard_swap=58\ngamepad_drop=4096\ngamepad_swap=8192\n')
    put('odd_lines', b'# comment\n  Key = Value = more\n=novalue\nnokey=\njust text\n\r\nTAB\t=\t3.5e2\r\n'
                     b'dup=1\ndup=2\nneg=-2147483649\n')
PY
}

run_target()
{
    local t="$1" bin="$OUT/tools/fuzz/${1}_fuzz" corpus="$OUT/corpus/$1"
    seed "$t"
    case "$t" in
        level) [ -f "$DATA/levels.dat" ] && cp "$DATA/levels.dat" "$OUT/seeds/$t/real-levels.dat" ;;
        pak) [ -f "$DATA/shaders.kpk" ] && cp "$DATA/shaders.kpk" "$OUT/seeds/$t/real-shaders.kpk" ;;
    esac
    local common=(-rss_limit_mb=512 -max_len=8192 -print_final_stats=1 -artifact_prefix="$FINDINGS/$t-")
    # Fixed-count and timed runs log apart, so that a suite run never overwrites a long run's log.
    local log="$OUT/fuzz-$t${RUNS:+-runs}.log"
    if [ -n "$RUNS" ]; then
        # A fixed amount of work from the seeds alone, the same every time.
        local scratch
        scratch="$(mktemp -d "${TMPDIR:-/tmp}/tilvan-fuzz-$t-XXXXXX")"
        set +e
        "$bin" "${common[@]}" -runs="$RUNS" -seed=1 "$scratch" "$OUT/seeds/$t" >"$log" 2>&1
        local rc=$?
        set -e
        rm -rf "$scratch"
    else
        mkdir -p "$corpus"
        local budget=(-max_total_time="$SECONDS_TO_RUN")
        [ -n "$UNTIL" ] && budget=(-runs="$UNTIL")
        if [ -n "$UNTIL" ]; then echo "fuzz: $t for $UNTIL runs"; else echo "fuzz: $t for ${SECONDS_TO_RUN}s"; fi
        set +e
        "$bin" "${common[@]}" "${budget[@]}" "$corpus" "$OUT/seeds/$t" >"$log" 2>&1
        local rc=$?
        set -e
    fi
    local execs secs rss
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    secs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | awk '{print $5}' || true)
    rss=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz: $t: $execs runs${secs:+ in ${secs}s}, peak memory ${rss} MB, exit $rc"
    if [ "$rc" -ne 0 ]; then
        grep -E "ERROR|SUMMARY|broken promise|==[0-9]+==" "$log" | head -n 20
        return 1
    fi
}

failed=0
for t in $TARGETS; do
    run_target "$t" || failed=1
done
new_findings=$(find "$FINDINGS" -type f -newer "$STARTED" -name '*-*-*')
if [ -n "$new_findings" ]; then
    echo "fuzz: findings of this run, kept in $FINDINGS:"
    echo "$new_findings"
    failed=1
fi
[ "$failed" -eq 0 ] && echo "fuzz: no findings"
exit "$failed"
